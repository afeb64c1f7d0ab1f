// The pointer over a window while a run the user waits for goes on: the busy pointer, an arrow
// with a busy mark (the window still paints and answers; it is not the wait cursor of a frozen
// window), except over the controls that act at once, which keep their own.
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <optional>
#include <vector>

class BusyPointer {
  public:
    // Shows the busy pointer over `window` and every control on it but `actingAtOnce`.
    BusyPointer(QWidget* window, std::initializer_list<QWidget*> actingAtOnce);
    // Every control's pointer as it was.
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    struct Changed {
        QPointer<QWidget> widget;
        std::optional<QCursor> own;  // its own pointer before; none when it took its parent's
    };
    void change(QWidget* widget, const QCursor& to);

    std::vector<Changed> changed_;
};
