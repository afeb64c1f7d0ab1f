// The artwork for a screen's density: which drawing, at which size, with which device pixel ratio.
#include <QGuiApplication>
#include <QTest>

#include "window/pictures/artwork.h"

class ArtworkTest : public QObject {
    Q_OBJECT

  private slots:
    void pictureForTheRatio_data();
    void pictureForTheRatio();
};

void ArtworkTest::pictureForTheRatio_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("device");    // the pixmap's size in device pixels
    QTest::addColumn<QString>("sameAs");  // the file it is pixel for pixel, if any

    const struct {
        const char* name;
        QSize size;  // at 96 dpi
    } pictures[] = {{"window-background.jpg", {500, 241}},
                    {"banner.gif", {500, 43}},
                    {"link-cursor.ico", {32, 32}}};
    for (const auto& picture : pictures) {
        const QString name = picture.name;
        const QString twice = QString(name).replace(".", "@2x.");
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
            const QString sameAs = ratio == 1.0 ? name : ratio == 2.0 ? twice : QString();
            QTest::addRow("%s at %g", picture.name, ratio)
                << name << ratio << (QSizeF(picture.size) * ratio).toSize() << sameAs;
        }
    }
}

void ArtworkTest::pictureForTheRatio() {
    QFETCH(QString, name);
    QFETCH(qreal, ratio);
    QFETCH(QSize, device);
    QFETCH(QString, sameAs);

    const QPixmap pixmap = artworkPixmap(name, ratio);
    QCOMPARE(pixmap.size(), device);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    if (!sameAs.isEmpty()) {
        QImage file(":/artwork/" + sameAs);
        file.setDevicePixelRatio(ratio);
        QCOMPARE(pixmap.toImage(), file.convertToFormat(pixmap.toImage().format()));
    }
    // Asked for again (at every paint), the same pixmap, not a new decoding.
    QCOMPARE(artworkPixmap(name, ratio).cacheKey(), pixmap.cacheKey());
}

QTEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
