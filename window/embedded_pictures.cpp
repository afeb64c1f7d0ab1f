#include "window/embedded_pictures.h"

#include <QLatin1String>

#include "window/embedded_picture_data.h"

namespace {

QImage imageOf(const EmbeddedImageData& data) {
    // The constructor taking const pixels keeps them where they are; a change would copy them.
    QImage image(reinterpret_cast<const uchar*>(data.pixels), data.width, data.height,
                 data.bytesPerLine, data.format);
    if (data.colourCount > 0)
        image.setColorTable(QList<QRgb>(data.colours, data.colours + data.colourCount));
    image.setDevicePixelRatio(data.devicePixelRatio);
    return image;
}

}  // namespace

QList<QImage> embeddedImages(QStringView fileName) {
    QList<QImage> images;
    for (int index = 0; index < kEmbeddedImageCount; ++index)
        if (fileName == QLatin1String(kEmbeddedImages[index].fileName))
            images.append(imageOf(kEmbeddedImages[index]));
    return images;
}

QPixmap embeddedPixmap(QStringView fileName) {
    const QList<QImage> images = embeddedImages(fileName);
    return images.isEmpty() ? QPixmap() : QPixmap::fromImage(images.first());
}

QIcon embeddedIcon(QStringView fileName) {
    QIcon icon;
    for (const QImage& image : embeddedImages(fileName))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QIcon embeddedIconSet(QStringView prefix) {
    QIcon icon;
    for (int index = 0; index < kEmbeddedImageCount; ++index)
        if (QLatin1String(kEmbeddedImages[index].fileName).startsWith(prefix))
            icon.addPixmap(QPixmap::fromImage(imageOf(kEmbeddedImages[index])));
    return icon;
}
