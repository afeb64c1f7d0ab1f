// Moving the window after a left press on its surface, where the desktop has a move loop of its
// own (surface_move_x11.cpp, surface_move_windows.cpp).
#pragma once

class QWidget;

// Hands the move that a left press on `window`'s surface starts to the desktop's own move loop
// and returns once the button is released, the window standing where the user dropped it: true.
// False where the window follows the pointer itself (SurfaceDrag) and nothing has happened:
// under X11 always; on Windows for a press whose button is up by the time it is handled (one
// held back during a query, its moves and release following as they were made).
bool moveBySystem(QWidget* window);
