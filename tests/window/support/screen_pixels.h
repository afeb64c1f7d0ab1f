// Looking at what a real X server shows (tests run under with-xvfb.sh): screenshots of the root
// window and the pixels of a window in them, at the screen's device pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace window_test {

// The whole X screen in device pixels, taken on the window thread; the image carries the
// screen's device pixel ratio.
QImage grabScreen();

// The device pixels of a screenshot that `window` covers.
QImage windowPart(const QImage& screen, const QWidget& window);

// A box of `window` (logical pixels, window coordinates) in the device pixels of `ratio`.
QRect deviceBox(const QRect& box, qreal ratio);

// With SITE_PRESENCE_SCREENSHOT_DIR set, saves `image` there under `name` for a look.
void saveForALook(const QImage& image, const QString& name);

// Each channel of `pixel` within `tolerance` of `expected`. (Not "near": windows.h takes that
// name for a macro.)
bool closeTo(QRgb pixel, QColor expected, int tolerance);
QString describe(QRgb pixel);
QString describe(const QRect& box);

bool isBlueInk(QRgb pixel);
bool isRedInk(QRgb pixel);
bool isDarkInk(QRgb pixel);
bool isWhiteInk(QRgb pixel);

// The bounding box of the pixels of `image` inside `area` for which `isInk` holds.
QRect inkIn(const QImage& image, const QRect& area, bool (*isInk)(QRgb));

// How far the lightest or darkest pixel of `area` lies from the colour most of it has, in grey.
int contrastIn(const QImage& image, const QRect& area);

int differingPixels(const QImage& a, const QImage& b, const QRect& area);

}  // namespace window_test
