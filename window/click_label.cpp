#include "window/click_label.h"

#include <QMouseEvent>

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    // Results are cut from remote pages: never read them as markup, links or images.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void ClickLabel::setResultText(const QString& text) {
    setText(text);
    setAccessibleName(text);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    event->accept();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click counts as a press of its own.
    mousePressEvent(event);
}

void ClickLabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (clicks_.release(*event, rect()))
        emit clicked();
}
