// The pictures the window shows come from the build's decoded copy (embedded_pictures.h): for
// every picture file built into the program, stored as it is or packed, the same images, pixel
// for pixel, as Qt's image readers give when they decode the file itself, in the format a pixmap
// of them holds.
#include <QDir>
#include <QImageReader>
#include <QTest>

#include "window/pictures/embedded_pictures.h"

namespace {

const QString kArtwork = QStringLiteral(":/artwork/");

// What QPixmap and QIcon read from the file: each image in the file's order, in the form a
// pixmap holds it (premultiplied where it has alpha).
QList<QImage> decodedFromFile(const QString& fileName) {
    QImageReader reader(kArtwork + fileName);
    QList<QImage> images;
    const int count = std::max(reader.imageCount(), 1);
    for (int index = 0; index < count; ++index) {
        if (!reader.jumpToImage(index) && index > 0)
            break;
        const QImage image = reader.read();
        if (image.isNull())
            break;
        images.append(image.format() == QImage::Format_ARGB32
                          ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          : image);
    }
    return images;
}

}  // namespace

class EmbeddedPicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void imagesEqualTheDecodedFile_data();
    void imagesEqualTheDecodedFile();
    void pixmapAndIconHoldTheImages();
    void imagesShareTheEmbeddedPixels();
    void packedImagesAreUnpackedForEachCall();
    void anUnknownNameGivesNothing();
};

void EmbeddedPicturesTest::imagesEqualTheDecodedFile_data() {
    QTest::addColumn<QString>("fileName");
    const QStringList files = QDir(kArtwork).entryList(QDir::Files);
    QVERIFY(files.contains("window-background.jpg") && files.contains("banner.gif") &&
            files.contains("link-cursor.ico") && files.contains("app-icon-32.png"));
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void EmbeddedPicturesTest::imagesEqualTheDecodedFile() {
    QFETCH(QString, fileName);
    const QList<QImage> expected = decodedFromFile(fileName);
    QVERIFY(!expected.isEmpty());
    const QList<QImage> embedded = embeddedImages(fileName);
    QCOMPARE(embedded.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index) {
        QCOMPARE(embedded[index].format(), expected[index].format());
        QCOMPARE(embedded[index].size(), expected[index].size());
        QCOMPARE(embedded[index].devicePixelRatio(), expected[index].devicePixelRatio());
        QCOMPARE(embedded[index].colorTable(), expected[index].colorTable());
        QCOMPARE(embedded[index], expected[index]);
    }
}

void EmbeddedPicturesTest::pixmapAndIconHoldTheImages() {
    const QPixmap background = embeddedPixmap(u"window-background.jpg");
    QCOMPARE(background.size(), QSize(500, 241));
    QCOMPARE(background.toImage().convertToFormat(QImage::Format_RGB32),
             QImage(kArtwork + "window-background.jpg").convertToFormat(QImage::Format_RGB32));

    // The set: one image for each file of the prefix, each the file's own.
    const QIcon set = embeddedIconSet(u"app-icon-");
    const QStringList files = QDir(kArtwork).entryList({"app-icon-*.png"}, QDir::Files);
    QVERIFY(files.size() > 1);
    QCOMPARE(set.availableSizes().size(), files.size());
    for (const QString& file : files) {
        // Compared premultiplied, as a pixmap holds them: the way back would round.
        const QImage expected(kArtwork + file);
        QCOMPARE(set.pixmap(expected.size())
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

void EmbeddedPicturesTest::imagesShareTheEmbeddedPixels() {
    // The pictures shown at every start are not copied: every call hands out the program's one
    // copy of the pixels, and a pixmap of the screen's format made from it, as the window makes
    // them, shares it too.
    for (const char16_t* file : {u"window-background.jpg", u"banner.gif", u"link-cursor.ico"}) {
        const QImage first = embeddedImages(file).value(0);
        const QImage second = embeddedImages(file).value(0);
        QVERIFY(!first.isNull());
        QCOMPARE(first.constBits(), second.constBits());
        QCOMPARE(QPixmap::fromImage(first).toImage().constBits(), first.constBits());
    }
}

void EmbeddedPicturesTest::packedImagesAreUnpackedForEachCall() {
    // The packed pictures (the drawings for twice the density, the icon's sizes): each call
    // unpacks pixels of its own, which the caller may change, and a pixmap takes them as they are.
    for (const char16_t* file : {u"banner@2x.gif", u"app-icon-256.png"}) {
        QImage changed = embeddedImages(file).value(0);
        QVERIFY(!changed.isNull());
        QCOMPARE(QPixmap::fromImage(changed).toImage().constBits(), changed.constBits());
        changed.fill(Qt::red);
        const QString name = QString::fromUtf16(file);
        QCOMPARE(embeddedImages(file).value(0), decodedFromFile(name).value(0));
    }
}

void EmbeddedPicturesTest::anUnknownNameGivesNothing() {
    QVERIFY(embeddedImages(u"missing.png").isEmpty());
    QVERIFY(embeddedImages(u"banner").isEmpty());
    QVERIFY(embeddedPixmap(u"missing.png").isNull());
    QVERIFY(embeddedIconSet(u"missing-").isNull());
}

QTEST_MAIN(EmbeddedPicturesTest)
#include "embedded_pictures_test.moc"
