// What the program does for its desktop before and while Qt starts, each desktop in its own way
// (desktop_start_x11.cpp, desktop_start_windows.cpp).
#pragma once

#include <thread>

// Picks the platform plugin before QApplication is made, where the desktop offers more than one.
void chooseDesktopPlatform();

// Starts, on a thread of its own, what showing the first text needs and costs most, so that it
// runs while the application connects to the display and loads its plugins. Join the thread, if
// it is joinable, once QApplication stands and before the window asks for a font.
std::jthread startFontSystem();
