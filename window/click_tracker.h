// Tells a click (a left press, then a left release inside the box) from other mouse events.
#pragma once

#include <QMouseEvent>
#include <QRect>

class ClickTracker {
  public:
    void press(const QMouseEvent& event) {
        if (event.button() == Qt::LeftButton)
            leftPressed_ = true;
    }

    // True when this release completes a click inside `box`.
    bool release(const QMouseEvent& event, const QRect& box) {
        if (event.button() != Qt::LeftButton || !leftPressed_)
            return false;
        leftPressed_ = false;
        return box.contains(event.position().toPoint());
    }

  private:
    bool leftPressed_ = false;
};
