#include "window/moving/surface_drag.h"

namespace window {

bool SurfaceDrag::press(PressButton button, Point pointer, Point windowPosition) {
    if (active_) {
        return false;
    }
    if (button != PressButton::Left) {
        return true;
    }
    active_ = true;
    pointerAtPress_ = pointer;
    windowAtPress_ = windowPosition;
    return false;
}

std::optional<Point> SurfaceDrag::follow(Point pointer) const {
    if (!active_) {
        return std::nullopt;
    }
    return Point{windowAtPress_.x + pointer.x - pointerAtPress_.x,
                 windowAtPress_.y + pointer.y - pointerAtPress_.y};
}

bool SurfaceDrag::release(PressButton button) {
    if (!active_ || button != PressButton::Left) {
        return false;
    }
    active_ = false;
    return true;
}

}  // namespace window
