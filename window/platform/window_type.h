// The type of top-level window the program's window is, each desktop's own (window_type_x11.cpp,
// window_type_windows.cpp).
#pragma once

#include <Qt>

// A top-level window that is shown activated and whose closing ends the program.
Qt::WindowType mainWindowType();
