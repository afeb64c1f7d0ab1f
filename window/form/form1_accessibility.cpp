// What screen readers call the window and the controls whose captions are painted into it.
#include <QLineEdit>

#include "window/form/form1.h"
#include "window/form/form1_texts.h"
#include "window/controls/picture_box.h"

void Form1::nameForScreenReaders() {
    // The window's title stays empty, as its frame shows none; the name is the painted title.
    setAccessibleName(QString::fromUtf16(texts::kProductTitle));
    Text1->setAccessibleName(QString::fromUtf16(texts::kInputCaption));
    Picture1->setAccessibleName(QString::fromUtf16(texts::kBannerTitle));
}
