#include "window/pictures/embedded_pictures.h"

#include <lz4.h>

#include <QLatin1String>

#include "window/pictures/embedded_icon_engine.h"
#include "window/pictures/embedded_picture_data.h"

namespace {

// A packed picture, unpacked into an image of its own.
QImage unpackedImageOf(const EmbeddedImageData& data) {
    QImage image(data.width, data.height, data.format);
    if (image.bytesPerLine() != data.bytesPerLine)
        return QImage();
    const int size = int(image.sizeInBytes());
    const int unpacked =
        LZ4_decompress_safe(reinterpret_cast<const char*>(data.packedPixels),
                            reinterpret_cast<char*>(image.bits()), data.packedSize, size);
    return unpacked == size ? image : QImage();
}

QImage imageOf(const EmbeddedImageData& data) {
    // The constructor taking const pixels keeps them where they are; a change would copy them.
    QImage image = data.packedPixels != nullptr
                       ? unpackedImageOf(data)
                       : QImage(reinterpret_cast<const uchar*>(data.pixels), data.width,
                                data.height, data.bytesPerLine, data.format);
    if (image.isNull())
        return image;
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

QIcon embeddedIconSet(QStringView prefix) {
    QList<EmbeddedIconEngine::Picture> pictures;
    for (int index = 0; index < kEmbeddedImageCount; ++index) {
        const EmbeddedImageData& data = kEmbeddedImages[index];
        if (QLatin1String(data.fileName).startsWith(prefix))
            pictures.append({QString::fromLatin1(data.fileName), QSize(data.width, data.height)});
    }
    return pictures.isEmpty() ? QIcon() : QIcon(new EmbeddedIconEngine(std::move(pictures)));
}
