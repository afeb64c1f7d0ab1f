// The query button: a push button that can show that it takes no presses (while a run goes on)
// and still keep its place in the tab order and the keyboard focus, which a disabled button
// would give up.
#pragma once

#include <QPushButton>

class QueryButton : public QPushButton {
    Q_OBJECT

  public:
    using QPushButton::QPushButton;

    // Drawn as the style draws a disabled button while true; that is all it does. The button
    // stays enabled: the presses themselves are held back and dropped by the window.
    void setDisabledLook(bool disabledLook);
    bool hasDisabledLook() const { return disabledLook_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool disabledLook_ = false;
};
