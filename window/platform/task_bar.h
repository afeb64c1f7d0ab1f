// Keeping the window off the desktop's task bar, each desktop in its own way (task_bar_x11.cpp,
// task_bar_windows.cpp).
#pragma once

class QWidget;

// Asks the desktop to show no task bar button for `window`. Call before the window is first
// shown. Under X11 it sets the window state _NET_WM_STATE_SKIP_TASKBAR, which Qt keeps when it
// maps the window; on Windows it makes the window a tool window.
void keepOffTaskBar(QWidget* window);
