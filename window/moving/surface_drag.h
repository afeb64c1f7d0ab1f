// The press logic of the window's own surface: a left press makes the window follow the pointer
// until that button is released; any other button asks for the snap at once. No Qt, so the rule
// can be checked on its own.
#pragma once

#include <optional>

#include "window/moving/snap.h"

namespace window {

enum class PressButton { Left, Right, Middle, Other };

class SurfaceDrag {
  public:
    // A press on the surface at `pointer` (global) while the window's top-left corner stands at
    // `windowPosition`. Returns true when the snap runs now: a press of any button but the left.
    // While a drag goes on, further presses are ignored.
    bool press(PressButton button, Point pointer, Point windowPosition);

    // Where the window's top-left corner goes for the pointer at `pointer`: moved by the
    // pointer's way since the press. Empty when no drag goes on.
    std::optional<Point> follow(Point pointer) const;

    // A release. Returns true when it ends the drag, after which the snap runs.
    bool release(PressButton button);

    bool active() const { return active_; }

  private:
    bool active_ = false;
    Point pointerAtPress_;
    Point windowAtPress_;
};

}  // namespace window
