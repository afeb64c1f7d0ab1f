#include "window/run/busy_pointer.h"

#include <algorithm>

BusyPointer::BusyPointer(QWidget* window, std::initializer_list<QWidget*> actingAtOnce) {
    const auto actsAtOnce = [&](QWidget* widget) {
        return std::find(actingAtOnce.begin(), actingAtOnce.end(), widget) != actingAtOnce.end();
    };
    change(window, QCursor(Qt::BusyCursor));
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (actsAtOnce(control)) {
            // It keeps its own pointer; one that took the window's keeps the plain arrow.
            if (!control->testAttribute(Qt::WA_SetCursor))
                change(control, QCursor(Qt::ArrowCursor));
        } else if (control->testAttribute(Qt::WA_SetCursor)) {
            // A control with a pointer of its own (the text box's I-beam, a link's hand) shows
            // the busy one too; the others take it from the window.
            change(control, QCursor(Qt::BusyCursor));
        }
    }
}

BusyPointer::~BusyPointer() {
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) {
        if (it->widget.isNull())
            continue;
        if (it->own)
            it->widget->setCursor(*it->own);
        else
            it->widget->unsetCursor();
    }
}

void BusyPointer::change(QWidget* widget, const QCursor& to) {
    changed_.push_back({widget, widget->testAttribute(Qt::WA_SetCursor)
                                    ? std::optional<QCursor>(widget->cursor())
                                    : std::nullopt});
    widget->setCursor(to);
}
