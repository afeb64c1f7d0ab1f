// Pulling the window back onto the screen it was dropped on. Plain integer arithmetic on whole
// pixels; no Qt, so the rule can be checked on its own.
#pragma once

#include <span>

namespace window {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle in virtual-desktop pixels: top-left corner and size.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One axis, with `position` counted from the screen's own origin: when a tenth or more of the
// window (`extent`) lies beyond the far edge, the window is put against that edge; otherwise,
// when a tenth or more lies before the near edge, it is put at 0; otherwise it stays. The far edge
// is tested first. Both tests include exactly one tenth.
int snapAxis(int position, int extent, int screenExtent);

// The horizontal position snapped on `screen`; the window's top and height are not used.
int snapLeft(const Rect& windowRect, const Rect& screen);
// The vertical position snapped on `screen`; the window's left and width are not used.
int snapTop(const Rect& windowRect, const Rect& screen);

// The index in `screens` of the screen that `windowRect` covers most of its area on (the first
// of equals), or -1 when it lies on none: where a window dropped in a gap between monitors
// belongs.
int mostOverlapped(const Rect& windowRect, std::span<const Rect> screens);

}  // namespace window
