#include "window/window_fonts.h"

#include <QStringList>

namespace {

QFont fontOf(const QStringList& families, qreal pointSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

}  // namespace

QFont songFont(qreal pointSize, bool bold) {
    static const QStringList families{"SimSun", "NSimSun", "AR PL UMing CN", "AR PL UMing TW",
                                      "Noto Serif CJK SC"};
    return fontOf(families, pointSize, bold);
}

QFont arialFont(qreal pointSize) {
    static const QStringList families{"Arial", "Liberation Sans", "DejaVu Sans"};
    return fontOf(families, pointSize, false);
}
