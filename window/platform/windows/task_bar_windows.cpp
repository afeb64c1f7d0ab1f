#include <windows.h>

#include <QWidget>

#include "window/platform/task_bar.h"

void keepOffTaskBar(QWidget* window) {
    // A tool window gets no task bar button (nor a place in Alt+Tab). Set on the native window
    // rather than by Qt::Tool: Qt shows a Qt::Tool window without activating it and leaves it out
    // of the application's last-window bookkeeping, and this window is the program's main one.
    // Qt writes the extended style again only when the window's flags change, which they never do.
    const auto handle = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, (style | WS_EX_TOOLWINDOW) & ~LONG_PTR{WS_EX_APPWINDOW});
}
