#include "window/embedded_pictures.h"

#include <QLatin1String>

#include "window/embedded_icon_engine.h"
#include "window/embedded_picture_data.h"

namespace {

// A packed picture's pixels, unpacked into a buffer that the image owns and frees. (A
// QByteArray's data is aligned for the 32-bit words of the image's rows.)
QImage unpackedImageOf(const EmbeddedImageData& data) {
    auto* pixels = new QByteArray(qUncompress(data.packedPixels, data.packedSize));
    if (pixels->size() != qsizetype(data.height) * data.bytesPerLine) {
        delete pixels;
        return QImage();
    }
    return QImage(
        reinterpret_cast<uchar*>(pixels->data()), data.width, data.height, data.bytesPerLine,
        data.format, [](void* buffer) { delete static_cast<QByteArray*>(buffer); }, pixels);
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

QIcon embeddedIcon(QStringView fileName) {
    QIcon icon;
    for (const QImage& image : embeddedImages(fileName))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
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
