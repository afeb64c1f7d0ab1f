// The yardsticks for the start-up benchmark: the least a Qt Widgets program does to show a
// frameless 499 x 242 window, filled with one colour and nothing else in it. Built a second
// time with PLAIN_WINDOW_DRAWS_TEXT, the window also draws one line of Chinese text in the
// program's Song face, which shows what drawing any text at all costs.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "bench/plain_window_colour.h"
#ifdef PLAIN_WINDOW_DRAWS_TEXT
#include "window/form/main_window_texts.h"
#include "window/fonts/window_fonts.h"
#endif

namespace {

class PlainWindow : public QWidget {
  public:
    PlainWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) { setFixedSize(499, 242); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(kPlainWindowRed, kPlainWindowGreen, kPlainWindowBlue));
#ifdef PLAIN_WINDOW_DRAWS_TEXT
        // The hint the program's text box shows, in its font, where that box lies; clear of
        // the points the benchmark samples.
        painter.setFont(songFont(9));
        painter.drawText(QPoint(147, 57), QString::fromUtf16(texts::kHint));
#endif
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    PlainWindow window;
    window.show();
    return application.exec();
}
