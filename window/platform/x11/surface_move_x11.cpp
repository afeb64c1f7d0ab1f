#include "window/platform/surface_move.h"

bool moveBySystem(QWidget*) {
    // Under X11 the window follows the pointer itself. The window manager's own move
    // (_NET_WM_MOVERESIZE, QWindow::startSystemMove) returns at once and ends inside the window
    // manager, which reports no release to the program, so the snap could not run on the
    // position where the window was dropped.
    return false;
}
