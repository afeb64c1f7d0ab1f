#include "window/controls/picture_box.h"

#include <QPainter>

#include "window/pictures/artwork.h"
#include "window/controls/click_tracker.h"

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent), clicks_(new ClickTracker(this, ClickTracker::MouseEvents::Taken)) {
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::setPicture(const QString& artworkName) {
    artworkName_ = artworkName;
    update();
}

QPixmap PictureBox::picture() const {
    return artworkPixmap(artworkName_, devicePixelRatioF());
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture());
}
