// The clicks of a control: a left press and a left release, both inside its box, make clicked().
// The second press of a double click is no press, so a double click is one click. The tracker
// watches the control as an event filter and belongs to it.
#pragma once

#include <QObject>

class QWidget;

class ClickTracker : public QObject {
    Q_OBJECT

  public:
    // What becomes of the mouse events over the control.
    enum class MouseEvents {
        // Taken by the tracker: the control is a click target only, and no press, release, move
        // or double click over its box reaches the control's own handlers or the window beneath.
        Taken,
        // Handled by the control as they would be without the tracker, which only watches them.
        PassedOn,
    };

    ClickTracker(QWidget* control, MouseEvents mouseEvents);

    // True when a handler takes the clicks.
    bool answersClicks() const;
    // Does what a click does, for a press that comes by other ways than the mouse.
    void click() { emit clicked(); }

  signals:
    void clicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const MouseEvents mouseEvents_;
    bool leftPressed_ = false;
};
