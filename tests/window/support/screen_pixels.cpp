#include "tests/window/support/screen_pixels.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace window_test {

QImage grabScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

QRect deviceBox(const QRect& box, qreal ratio) {
    const QPoint topLeft(qRound(box.left() * ratio), qRound(box.top() * ratio));
    const QPoint end(qRound((box.right() + 1) * ratio), qRound((box.bottom() + 1) * ratio));
    return QRect(topLeft, end - QPoint(1, 1));
}

QImage windowPart(const QImage& screen, const QWidget& window) {
    const QRect logical(window.mapToGlobal(QPoint(0, 0)), window.size());
    QImage part = screen.copy(deviceBox(logical, screen.devicePixelRatio()));
    part.setDevicePixelRatio(1);
    return part;
}

void saveForALook(const QImage& image, const QString& name) {
    const QString directory = qEnvironmentVariable("SITE_PRESENCE_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        image.save(QDir(directory).filePath(name));
}

bool closeTo(QRgb pixel, QColor expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QString describe(QRgb pixel) {
    return QString("RGB(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

QString describe(const QRect& box) {
    return QString("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

bool isBlueInk(QRgb p) {
    return qBlue(p) > 160 && qRed(p) < 110 && qGreen(p) < 110;
}
bool isRedInk(QRgb p) {
    return qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
}
bool isDarkInk(QRgb p) {
    return qGray(p) < 110;
}
bool isWhiteInk(QRgb p) {
    return qGray(p) > 230;
}

int contrastIn(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [pixel, count] : counts)
        if (count > most) {
            background = pixel;
            most = count;
        }
    int contrast = 0;
    for (const auto& entry : counts)
        contrast = std::max(contrast, std::abs(qGray(entry.first) - qGray(background)));
    return contrast;
}

QRect inkIn(const QImage& image, const QRect& area, bool (*isInk)(QRgb)) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

}  // namespace window_test
