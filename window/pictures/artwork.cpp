#include "window/pictures/artwork.h"

#include <QImage>
#include <QPixmapCache>

#include "window/pictures/embedded_pictures.h"

namespace {

// "banner.gif" -> "banner@2x.gif".
QString drawingFor2x(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

QPixmap drawingFor(const QString& name, qreal devicePixelRatio) {
    if (qFuzzyCompare(devicePixelRatio, 1.0))
        return embeddedPixmap(name);
    QImage drawing = embeddedImages(drawingFor2x(name)).value(0);
    if (!qFuzzyCompare(devicePixelRatio, 2.0)) {
        const QSize size = (QSizeF(drawing.size()) * (devicePixelRatio / 2.0)).toSize();
        drawing = drawing.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(drawing);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace

QPixmap artworkPixmap(const QString& name, qreal devicePixelRatio) {
    // Asked for at every paint: made (and scaled) once per ratio.
    const QString key = QStringLiteral("artwork/%1/%2").arg(name).arg(devicePixelRatio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = drawingFor(name, devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}
