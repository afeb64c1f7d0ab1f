#include "window/snap.h"

namespace window {

int snapAxis(int position, int extent, int screenExtent) {
    // 64-bit so that ten times a far-off coordinate cannot overflow.
    const long long p = position;
    const long long e = extent;
    const long long s = screenExtent;
    if (10 * (p + e - s) >= e) {
        return screenExtent - extent;
    }
    if (10 * -p >= e) {
        return 0;
    }
    return position;
}

int snapLeft(const Rect& windowRect, const Rect& screen) {
    return screen.x + snapAxis(windowRect.x - screen.x, windowRect.width, screen.width);
}

int snapTop(const Rect& windowRect, const Rect& screen) {
    return screen.y + snapAxis(windowRect.y - screen.y, windowRect.height, screen.height);
}

}  // namespace window
