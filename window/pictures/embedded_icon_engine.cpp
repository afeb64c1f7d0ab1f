#include "window/pictures/embedded_icon_engine.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

#include "window/pictures/embedded_pictures.h"

EmbeddedIconEngine::EmbeddedIconEngine(QList<Picture> pictures) : pictures_(std::move(pictures)) {}

QPixmap EmbeddedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // The set has only normal pixmaps, which serve either state.
    if (mode == QIcon::Normal)
        for (const Picture& picture : pictures_)
            if (picture.size == size)
                return QPixmap::fromImage(embeddedImages(picture.fileName).value(0));
    return wholeSet().pixmap(size, 1.0, mode, state);
}

QPixmap EmbeddedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                         qreal scale) {
    // All the pictures are drawn for a ratio of 1, so the ratio only sets the pixels wanted. Qt
    // 6.8 and later ask for the size in the window's own units, to be scaled; earlier ones ask
    // for it in the device's pixels.
    if constexpr (QT_VERSION >= QT_VERSION_CHECK(6, 8, 0))
        return pixmap((QSizeF(size) * scale).toSize(), mode, state);
    return pixmap(size, mode, state);
}

QSize EmbeddedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    // Chosen as the toolkit's icons choose: of two pictures the smaller if both cover the size,
    // else the larger, so the smallest that covers it or else the largest; scaled down to fit.
    const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
    QSize best;
    for (const Picture& picture : pictures_) {
        const qint64 a = area(picture.size);
        const qint64 b = area(best);
        if (best.isEmpty() || (std::min(a, b) >= area(size) ? a <= b : a >= b))
            best = picture.size;
    }
    if (best.width() > size.width() || best.height() > size.height())
        best.scale(size, Qt::KeepAspectRatio);
    return best;
}

void EmbeddedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                               QIcon::State state) {
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state));
}

QList<QSize> EmbeddedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off)
        for (const Picture& picture : pictures_)
            sizes.append(picture.size);
    return sizes;
}

bool EmbeddedIconEngine::isNull() {
    return pictures_.isEmpty();
}

QString EmbeddedIconEngine::key() const {
    return QStringLiteral("EmbeddedIconEngine");
}

QIconEngine* EmbeddedIconEngine::clone() const {
    return new EmbeddedIconEngine(pictures_);
}

QIcon EmbeddedIconEngine::wholeSet() const {
    QIcon icon;
    for (const Picture& picture : pictures_)
        icon.addPixmap(QPixmap::fromImage(embeddedImages(picture.fileName).value(0)));
    return icon;
}
