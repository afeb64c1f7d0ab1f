// Moving the window after a left press on its surface, where the desktop has a move loop of its
// own (surface_move_x11.cpp, surface_move_windows.cpp).
#pragma once

class QWidget;

// Hands the move that a left press on `window`'s surface starts to the desktop's own move loop
// and returns once the button is released, the window standing where the user dropped it: true.
// False where the window follows the pointer itself (SurfaceDrag) and nothing has happened.
bool moveBySystem(QWidget* window);
