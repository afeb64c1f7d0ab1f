// The yardstick for the start-up benchmark: the least a Qt Widgets program does to show a
// frameless 499 x 242 window, filled with one colour and nothing else in it.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "bench/plain_window_colour.h"

namespace {

class PlainWindow : public QWidget {
  public:
    PlainWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) { setFixedSize(499, 242); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(kPlainWindowRed, kPlainWindowGreen, kPlainWindowBlue));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    PlainWindow window;
    window.show();
    return application.exec();
}
