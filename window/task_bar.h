// Keeping the window off the desktop's task bar.
#pragma once

class QWidget;

// Asks the window manager to show no task bar button for `window` (under X11, the window state
// _NET_WM_STATE_SKIP_TASKBAR). Call before the window is first shown; Qt keeps the state when
// it maps the window. On other platforms nothing happens.
void keepOffTaskBar(QWidget* window);
