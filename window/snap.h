// Pulling the window back onto the screen it was dropped on. Plain integer arithmetic on whole
// pixels; no Qt, so the rule can be checked on its own.
#pragma once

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

}  // namespace window
