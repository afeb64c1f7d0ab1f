#include "window/platform/window_type.h"

Qt::WindowType mainWindowType() {
    // Qt's Windows platform asks Direct3D 9 for the graphics adapter when it makes the first
    // window of type Qt::Window, to place windows that draw with OpenGL on some two-adapter
    // machines; this window never draws with OpenGL. Under Wine that query starts Direct3D on
    // the host's OpenGL and takes some 400 ms of a start-up of 700. A dialog with no owner is,
    // to Windows, the same frameless top-level window (the same styles; no task bar button
    // either way, see task_bar_windows.cpp), shown activated, and closing it ends the program.
    return Qt::Dialog;
}
