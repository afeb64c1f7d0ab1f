#include "window/platform/song_face_smoothing.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

namespace {

// SimSun and NSimSun carry drawn one-bit bitmaps for their small sizes, up to 16 px (the
// window's 9 and 10.5 pt are 12 and 14 px at 100 %): crisp black strokes one pixel wide, the
// face's own look there. Their names as Windows gives them, in English and in Chinese.
const QStringList kFacesWithBitmaps{"SimSun", "NSimSun", QStringLiteral("宋体"),
                                    QStringLiteral("新宋体")};
constexpr qreal kLargestBitmapPixels = 16;

}  // namespace

QFont::StyleStrategy songFaceStrategy(const QFont& songFont) {
    // Asked for unsmoothed glyphs, GDI and DirectWrite draw those bitmaps, whatever the
    // system's smoothing setting. Larger sizes (the 9 pt text is 24 px at 200 %; the highest
    // ratio of the screens, as Qt scales the window for), and the faces that stand in where
    // SimSun is missing, stay smoothed: unsmoothed outlines lose strokes.
    const qreal pixels = songFont.pointSizeF() * 96.0 / 72.0 * qApp->devicePixelRatio();
    if (pixels > kLargestBitmapPixels)
        return QFont::PreferDefault;
    return kFacesWithBitmaps.contains(QFontInfo(songFont).family(), Qt::CaseInsensitive)
               ? QFont::NoAntialias
               : QFont::PreferDefault;
}
