// The query button: a push button that can show that it takes no presses (while a run goes on)
// and still keep its place in the tab order and the keyboard focus, which a disabled button
// would give up.
#pragma once

#include <QPushButton>

class QueryButton : public QPushButton {
    Q_OBJECT

  public:
    using QPushButton::QPushButton;

    // Drawn as the style draws a disabled button while false; the presses themselves are held
    // back and dropped by the window.
    void setTakingPresses(bool taking);
    bool takingPresses() const { return takingPresses_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool takingPresses_ = true;
};
