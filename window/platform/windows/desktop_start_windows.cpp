#include "window/platform/desktop_start.h"

void chooseDesktopPlatform() {
    // Windows has one platform plugin, linked into the program.
}

std::jthread startFontSystem() {
    // Windows' fonts are the system's, already loaded and registered: nothing to start early.
    return {};
}
