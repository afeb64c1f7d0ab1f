#include "window/controls/click_tracker.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QWidget>

ClickTracker::ClickTracker(QWidget* control, MouseEvents mouseEvents)
    : QObject(control), mouseEvents_(mouseEvents) {
    control->installEventFilter(this);
}

bool ClickTracker::answersClicks() const {
    return isSignalConnected(QMetaMethod::fromSignal(&ClickTracker::clicked));
}

bool ClickTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                leftPressed_ = true;
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && leftPressed_) {
                leftPressed_ = false;
                if (static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
                    emit clicked();
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        default:
            return false;
    }
    if (mouseEvents_ == MouseEvents::PassedOn)
        return false;
    // Accepted and filtered out: Qt hands it neither to the control nor to its parent.
    event->accept();
    return true;
}
