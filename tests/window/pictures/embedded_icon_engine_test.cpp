// The application icon's set (embeddedIconSet), which makes its pixmaps when asked for: every
// request is answered as by an icon holding the pixmaps of the same pictures.
#include <QDir>
#include <QPainter>
#include <QTest>
#include <algorithm>

#include "window/pictures/embedded_pictures.h"

namespace {

// The icon the toolkit makes of the set's files, each decoded and added as a pixmap.
QIcon toolkitIconOfTheFiles() {
    QIcon icon;
    for (const QString& file : QDir(":/artwork/").entryList({"app-icon-*.png"}, QDir::Files))
        icon.addPixmap(QPixmap(":/artwork/" + file));
    return icon;
}

QList<QSize> sorted(QList<QSize> sizes) {
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    return sizes;
}

QImage premultiplied(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The icon painted into `rect` of a transparent picture of `canvas` device pixels at `ratio`.
QImage painted(const QIcon& icon, QSize canvas, qreal ratio, const QRect& rect, QIcon::Mode mode) {
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode);
    return image;
}

}  // namespace

class EmbeddedIconEngineTest : public QObject {
    Q_OBJECT

  private slots:
    void answersAsTheToolkitsIcon_data();
    void answersAsTheToolkitsIcon();
    void sizesAreTheSetsInTheNormalModeOnly();
    void eachPixmapIsMadeAfresh();
};

void EmbeddedIconEngineTest::answersAsTheToolkitsIcon_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("state");
    // The set's own sizes, sizes between them, below the smallest, above the largest, not square.
    const QSize sizes[] = {{16, 16},   {22, 22},   {24, 24},   {32, 32}, {48, 48},
                           {64, 64},   {128, 128}, {256, 256}, {20, 20}, {40, 40},
                           {100, 100}, {8, 8},     {300, 300}, {64, 32}};
    const struct {
        QIcon::Mode mode;
        const char* name;
    } modes[] = {{QIcon::Normal, "normal"},
                 {QIcon::Disabled, "disabled"},
                 {QIcon::Active, "active"},
                 {QIcon::Selected, "selected"}};
    for (const QSize size : sizes)
        for (const auto& mode : modes)
            for (const QIcon::State state : {QIcon::Off, QIcon::On})
                QTest::addRow("%dx%d %s %s", size.width(), size.height(), mode.name,
                              state == QIcon::On ? "on" : "off")
                    << size << int(mode.mode) << int(state);
}

void EmbeddedIconEngineTest::answersAsTheToolkitsIcon() {
    QFETCH(QSize, size);
    QFETCH(int, mode);
    QFETCH(int, state);
    const auto iconMode = QIcon::Mode(mode);
    const auto iconState = QIcon::State(state);
    const QIcon set = embeddedIconSet(u"app-icon-");
    const QIcon expected = toolkitIconOfTheFiles();

    QCOMPARE(set.actualSize(size, iconMode, iconState),
             expected.actualSize(size, iconMode, iconState));
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap pixmap = set.pixmap(size, ratio, iconMode, iconState);
        const QPixmap wanted = expected.pixmap(size, ratio, iconMode, iconState);
        QCOMPARE(pixmap.size(), wanted.size());
        QCOMPARE(pixmap.devicePixelRatio(), wanted.devicePixelRatio());
        QCOMPARE(premultiplied(pixmap), premultiplied(wanted));
    }
    const QRect rect(QPoint(3, 5), size);
    for (const qreal ratio : {1.0, 2.0}) {
        const QSize canvas = (QSizeF(size + QSize(8, 10)) * ratio).toSize();
        QCOMPARE(painted(set, canvas, ratio, rect, iconMode),
                 painted(expected, canvas, ratio, rect, iconMode));
    }
}

void EmbeddedIconEngineTest::sizesAreTheSetsInTheNormalModeOnly() {
    const QIcon set = embeddedIconSet(u"app-icon-");
    const QIcon expected = toolkitIconOfTheFiles();
    QVERIFY(!set.isNull());
    QCOMPARE(set.availableSizes().size(), 8);
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (const QIcon::State state : {QIcon::Off, QIcon::On})
            QCOMPARE(sorted(set.availableSizes(mode, state)),
                     sorted(expected.availableSizes(mode, state)));
    // A copy changed by the toolkit (as a widget detaches it) is still the same set.
    QIcon copy = set;
    copy.detach();
    QCOMPARE(copy.availableSizes(), set.availableSizes());
    QCOMPARE(premultiplied(copy.pixmap(32)), premultiplied(expected.pixmap(32)));
}

void EmbeddedIconEngineTest::eachPixmapIsMadeAfresh() {
    // Nothing is kept between requests: two asks give two pixmaps, equal but not shared.
    const QIcon set = embeddedIconSet(u"app-icon-");
    const QPixmap first = set.pixmap(256);
    const QPixmap second = set.pixmap(256);
    QCOMPARE(premultiplied(first), premultiplied(second));
    QVERIFY(first.toImage().constBits() != second.toImage().constBits());
}

QTEST_MAIN(EmbeddedIconEngineTest)
#include "embedded_icon_engine_test.moc"
