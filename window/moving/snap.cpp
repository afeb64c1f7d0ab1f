#include "window/moving/snap.h"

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

namespace {

long long overlap(int start, int extent, int otherStart, int otherExtent) {
    const long long from = start > otherStart ? start : otherStart;
    const long long endOne = static_cast<long long>(start) + extent;
    const long long endOther = static_cast<long long>(otherStart) + otherExtent;
    const long long to = endOne < endOther ? endOne : endOther;
    return to > from ? to - from : 0;
}

}  // namespace

int mostOverlapped(const Rect& windowRect, std::span<const Rect> screens) {
    int best = -1;
    long long bestArea = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Rect& screen = screens[i];
        const long long area = overlap(windowRect.x, windowRect.width, screen.x, screen.width) *
                               overlap(windowRect.y, windowRect.height, screen.y, screen.height);
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

}  // namespace window
