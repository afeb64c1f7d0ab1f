// Build step: decodes each picture file named on the command line with Qt's image readers, the
// way QPixmap and QIcon would read it at run time, and writes a C++ source that holds every
// image's pixels as a pixmap of it would (the reader's, premultiplied where they have alpha), in
// the layout of embedded_picture_data.h.
//   picture_embedder <output.cpp> <picture>... [--packed <picture>...]
// The pictures after --packed are stored compressed (LZ4), to be unpacked when asked for; the
// others as they are, so that the program shows them straight from its read-only pages.
// The words are written in this machine's byte order, which is the program's: the step runs
// where the program is built.
#include <lz4hc.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Every image of the file, in the file's order (an icon file may hold several).
std::vector<QImage> readImages(const QString& path) {
    QImageReader reader(path);
    std::vector<QImage> images;
    const int count = std::max(reader.imageCount(), 1);
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !reader.jumpToNextImage())
            break;
        QImage image = reader.read();
        if (image.isNull())
            break;
        // Premultiplied, as a pixmap holds and paints an image with alpha: made into a pixmap at
        // run time, it then shares the program's pixels instead of converting a copy.
        if (image.format() == QImage::Format_ARGB32)
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        images.push_back(std::move(image));
    }
    if (images.empty())
        std::fprintf(stderr, "picture_embedder: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(reader.errorString()));
    return images;
}

void writeWords(QTextStream& out, const char* name, const void* data, qsizetype bytes) {
    out << "alignas(16) const std::uint32_t " << name << "[] = {";
    const qsizetype words = bytes / 4;
    for (qsizetype at = 0; at < words; ++at) {
        std::uint32_t word;
        std::memcpy(&word, static_cast<const char*>(data) + at * 4, 4);
        out << (at % 8 == 0 ? "\n    " : " ") << "0x" << QString::number(word, 16) << "u,";
    }
    out << "\n};\n";
}

QByteArray packedPixels(const QImage& image) {
    const int size = int(image.sizeInBytes());
    QByteArray bytes(LZ4_compressBound(size), Qt::Uninitialized);
    const int packedSize = LZ4_compress_HC(reinterpret_cast<const char*>(image.constBits()),
                                           bytes.data(), size, int(bytes.size()), LZ4HC_CLEVEL_MAX);
    bytes.truncate(packedSize);
    return bytes;
}

void writeBytes(QTextStream& out, const char* name, const QByteArray& bytes) {
    out << "const unsigned char " << name << "[] = {";
    for (qsizetype at = 0; at < bytes.size(); ++at)
        out << (at % 16 == 0 ? "\n    " : " ") << "0x"
            << QString::number(static_cast<unsigned char>(bytes[at]), 16) << ",";
    out << "\n};\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: picture_embedder <output.cpp> <picture>... "
                     "[--packed <picture>...]\n");
        return 2;
    }
    QString source;
    QTextStream out(&source);
    out << "// Written by picture_embedder at build time from the pictures in assets/.\n"
        << "#include \"window/pictures/embedded_picture_data.h\"\n\nnamespace {\n\n";
    QString table;
    QTextStream rows(&table);
    const QByteArray kNone = "nullptr";
    int imageCount = 0;
    bool packed = false;
    for (int argument = 2; argument < argc; ++argument) {
        if (std::strcmp(argv[argument], "--packed") == 0) {
            packed = true;
            continue;
        }
        const QString path = QString::fromLocal8Bit(argv[argument]);
        const std::vector<QImage> images = readImages(path);
        if (images.empty())
            return 1;
        for (const QImage& image : images) {
            // QImage rows are 32-bit aligned, so the pixels are whole words.
            const QByteArray pixels = "kPixels" + QByteArray::number(imageCount);
            qsizetype packedSize = 0;
            if (packed) {
                const QByteArray compressed = packedPixels(image);
                if (compressed.isEmpty()) {
                    std::fprintf(stderr, "picture_embedder: cannot pack %s\n", qPrintable(path));
                    return 1;
                }
                packedSize = compressed.size();
                writeBytes(out, pixels.constData(), compressed);
            } else {
                writeWords(out, pixels.constData(), image.constBits(), image.sizeInBytes());
            }
            QByteArray colours = kNone;
            if (image.colorCount() > 0) {
                colours = "kColours" + QByteArray::number(imageCount);
                const QList<QRgb> table = image.colorTable();
                writeWords(out, colours.constData(), table.constData(),
                           table.size() * qsizetype(sizeof(QRgb)));
            }
            rows << "    {\"" << QFileInfo(path).fileName() << "\", " << image.width() << ", "
                 << image.height() << ", " << image.bytesPerLine() << ", QImage::Format("
                 << int(image.format()) << "), " << image.devicePixelRatio() << ", "
                 << (packed ? kNone : pixels) << ", " << (packed ? pixels : kNone) << ", "
                 << packedSize << ", " << colours << ", " << image.colorCount() << "},\n";
            ++imageCount;
        }
    }
    out << "\n}  // namespace\n\nconst EmbeddedImageData kEmbeddedImages[] = {\n"
        << table << "};\nconst int kEmbeddedImageCount = " << imageCount << ";\n";
    out.flush();

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source.toUtf8()) < 0) {
        std::fprintf(stderr, "picture_embedder: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
