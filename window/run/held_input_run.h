// Running slow work without freezing the window: the work goes to a worker thread while the
// window thread keeps painting and answering the window manager and the desktop. User input given
// meanwhile is held back and handed on afterwards, in order; what the caller lets through (the
// close mark) is handled at once.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

class QWindow;

// Holds back the user input (mouse, wheel, keys, the pointer entering and leaving) on its way to
// the application's windows, and an input method's text on its way to the focus object, for as
// long as it lives, except the window events `letThrough` picks.
class InputHold : public QObject {
  public:
    using Filter = std::function<bool(QWindow* window, const QEvent& event)>;

    explicit InputHold(Filter letThrough);
    // What is still held is dropped.
    ~InputHold() override;

    // Stops holding and hands what was held to its windows, in the order it came.
    void release();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Held {
        QPointer<QObject> target;  // the window, or for an input method's text the focus object
        QEvent::Type type;
        std::function<std::unique_ptr<QEvent>()> make;  // the event made anew
    };

    void stopHolding();

    Filter letThrough_;
    std::vector<Held> held_;
    bool holding_ = true;
};

// Runs `work` on a new thread and returns when it has finished; meanwhile the calling thread
// processes its events. True when the work ran to its end. When the application is told to exit
// meanwhile (QCoreApplication::exit), the work is asked to stop through its stop token, its
// thread is joined, and false is returned.
bool runBeside(const std::function<void(std::stop_token)>& work);

// Runs `task` on the thread of `context` and returns when it has run, or, without waiting
// further, as soon as `stop` is requested; true when the task ran. A task that has not started
// by then never runs.
bool runOnThreadOf(QObject* context, std::function<void()> task, std::stop_token stop);
