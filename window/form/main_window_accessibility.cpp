// What screen readers call the window and the controls whose captions are painted into it.
#include <QLineEdit>

#include "window/form/main_window.h"
#include "window/form/main_window_texts.h"
#include "window/controls/picture_box.h"

void MainWindow::nameForScreenReaders() {
    // The window's title stays empty, as its frame shows none; the name is the painted title.
    setAccessibleName(QString::fromUtf16(texts::kProductTitle));
    domainEdit->setAccessibleName(QString::fromUtf16(texts::kInputCaption));
    banner->setAccessibleName(QString::fromUtf16(texts::kBannerTitle));
}
