#include "window/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "window/artwork.h"

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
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

void PictureBox::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    event->accept();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is no press: a double click is one click.
    event->accept();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (clicks_.release(*event, rect()))
        emit clicked();
}
