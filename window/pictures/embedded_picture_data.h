// The layout of the table that picture_embedder writes: each image of each picture file, as
// Qt's image reader decoded it when the program was built.
#pragma once

#include <QImage>
#include <cstdint>

struct EmbeddedImageData {
    const char* fileName;  // the picture file's name in assets/
    int width;
    int height;
    int bytesPerLine;
    QImage::Format format;
    double devicePixelRatio;
    // The pixels, height * bytesPerLine bytes: as they are, or else packed with LZ4.
    const std::uint32_t* pixels;
    const unsigned char* packedPixels;
    int packedSize;
    const std::uint32_t* colours;  // the colour table (QRgb) of an indexed image, else null
    int colourCount;
};

extern const EmbeddedImageData kEmbeddedImages[];
extern const int kEmbeddedImageCount;
