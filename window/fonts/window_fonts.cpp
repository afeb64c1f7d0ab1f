#include "window/fonts/window_fonts.h"

#include <QStringList>

#include "window/platform/song_face_smoothing.h"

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
    // SimSun and NSimSun (simsun.ttc) and Microsoft YaHei are among the fonts of every Windows 10
    // and 11, whatever its language; the Chinese supplemental fonts (SimHei, KaiTi, FangSong,
    // DengXian) come only with a Chinese language. Under Wine, which has no Windows fonts, the
    // Linux faces it finds serve, as on Debian.
    static const QStringList families{"SimSun",         "NSimSun",           "AR PL UMing CN",
                                      "AR PL UMing TW", "Noto Serif CJK SC", "Microsoft YaHei"};
    QFont font = fontOf(families, pointSize, bold);
    if (const QFont::StyleStrategy strategy = songFaceStrategy(font);
        strategy != QFont::PreferDefault)
        font.setStyleStrategy(strategy);
    return font;
}

QFont arialFont(qreal pointSize) {
    static const QStringList families{"Arial", "Liberation Sans", "DejaVu Sans"};
    return fontOf(families, pointSize, false);
}
