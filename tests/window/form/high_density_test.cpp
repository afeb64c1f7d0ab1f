// MainWindow on a real X server of high density (run under with-xvfb.sh with QT_SCALE_FACTOR set,
// as on a 4K screen at 200 % or a screen at 150 %): the window's size in device pixels, the
// pictures drawn for the density one picture pixel to one device pixel, every control on its
// painted place at that scale, and results drawn inside their boxes.
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "tests/window/support/fixture_site.h"
#include "tests/window/support/screen_pixels.h"
#include "window/controls/click_label.h"
#include "window/form/main_window.h"
#include "window/controls/picture_box.h"

using namespace window_test;

namespace {

constexpr QSize kWindowSize(499, 242);

// The 2x drawing of a picture, scaled smoothly to `ratio` unless that is 2.
QImage drawingAt(const QString& twiceName, qreal ratio) {
    QImage drawing = QImage(":/artwork/" + twiceName).convertToFormat(QImage::Format_RGB32);
    if (ratio != 2.0)
        drawing = drawing.scaled((QSizeF(drawing.size()) * (ratio / 2)).toSize(),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    drawing.setDevicePixelRatio(1);  // compared pixel for pixel with a screenshot
    return drawing;
}

// The 2 x 2 blocks of `area` whose four pixels are not all alike, as a share: none where a
// picture of half the density was doubled pixel by pixel.
double unevenBlocks(const QImage& image, const QRect& area) {
    int uneven = 0, blocks = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb block[] = {image.pixel(x, y), image.pixel(x + 1, y), image.pixel(x, y + 1),
                                  image.pixel(x + 1, y + 1)};
            int spread = 0;
            for (int shift : {16, 8, 0}) {  // red, green, blue
                int low = 255, high = 0;
                for (QRgb pixel : block) {
                    low = std::min(low, int(pixel >> shift) & 0xff);
                    high = std::max(high, int(pixel >> shift) & 0xff);
                }
                spread = std::max(spread, high - low);
            }
            uneven += spread > 24;
            ++blocks;
        }
    return double(uneven) / blocks;
}

// Whether `pixel` is `painted`, or ink of colour `ink` laid over it, smoothed edges included: a
// colour on the way between the two.
bool paintedOrInkOver(QRgb pixel, QColor painted, QColor ink) {
    if (closeTo(pixel, painted, 8))
        return true;
    if (!ink.isValid())
        return false;
    const QColor seen(pixel);
    const double share =
        double(painted.lightness() - seen.lightness()) / (painted.lightness() - ink.lightness());
    const auto between = [&](int from, int to) { return qRound(from + (to - from) * share); };
    return share >= -0.05 && share <= 1.05 &&
           closeTo(pixel,
                QColor(between(painted.red(), ink.red()), between(painted.green(), ink.green()),
                       between(painted.blue(), ink.blue())),
                16);
}

// The cursor the X server shows now, as its XFixes extension reports it: the picture (ARGB) with
// the hot spot.
struct ShownCursor {
    QImage picture;
    QPoint hotSpot;
};

ShownCursor shownCursor() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0),
                                             nullptr));
    xcb_xfixes_get_cursor_image_reply_t* reply = xcb_xfixes_get_cursor_image_reply(
        connection, xcb_xfixes_get_cursor_image(connection), nullptr);
    ShownCursor shown;
    if (reply != nullptr) {
        shown.picture =
            QImage(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(reply)),
                   reply->width, reply->height, QImage::Format_ARGB32_Premultiplied)
                .copy();
        shown.hotSpot = QPoint(reply->xhot, reply->yhot);
    }
    std::free(reply);
    return shown;
}

}  // namespace

class HighDensityTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowHasTheDeviceSizeOfTheScale();
    void picturesShowOnePixelToOneDevicePixel();
    void paintedCaptionsAreDrawnForTheDensity_data();
    void paintedCaptionsAreDrawnForTheDensity();
    void controlsStandOnTheirPaintedPlaces_data();
    void controlsStandOnTheirPaintedPlaces();
    void textBoxAndButtonFollowThePaintedCaption();
    void closeMarkStandsOnTheUnpaintedEndOfTheTitleStrip();
    void linkCursorIsDrawnForTheDensity();
    void resultsAreDrawnInsideTheirBoxes();

  private:
    qreal ratio = 1;
    std::unique_ptr<MainWindow> form;
    QImage shown;  // the started window, in device pixels
};

void HighDensityTest::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QVERIFY2(ratio > 1, "run with QT_SCALE_FACTOR above 1");
    QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());

    form = std::make_unique<MainWindow>(engine::builtInSettings(), engine::fetchKeptForRun(),
                                        [](const QUrl&) { return true; });
    form->move(0, 0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(200);
    shown = windowPart(grabScreen(), *form);
    saveForALook(shown, QString("started-window-at-%1x.png").arg(ratio));
}

void HighDensityTest::cleanupTestCase() {
    form.reset();
}

void HighDensityTest::windowHasTheDeviceSizeOfTheScale() {
    const QSize device(qRound(kWindowSize.width() * ratio), qRound(kWindowSize.height() * ratio));
    QCOMPARE(form->size(), kWindowSize);
    QCOMPARE(shown.size(), device);
    // As the X server has the window.
    QProcess xdotool;
    xdotool.start("xdotool", {"getwindowgeometry", "--shell", QString::number(form->winId())});
    QVERIFY(xdotool.waitForFinished(10000));
    const QString geometry = QString::fromLatin1(xdotool.readAllStandardOutput());
    QVERIFY2(geometry.contains(QString("WIDTH=%1\n").arg(device.width())), qPrintable(geometry));
    QVERIFY2(geometry.contains(QString("HEIGHT=%1\n").arg(device.height())), qPrintable(geometry));
}

void HighDensityTest::picturesShowOnePixelToOneDevicePixel() {
    // The background's own pixels wherever no control lies, from the window's corner.
    const QImage background = drawingAt("window-background@2x.jpg", ratio);
    QRegion uncovered(QRect(QPoint(0, 0), shown.size()) & background.rect());
    for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        uncovered -= deviceBox(control->geometry(), ratio);
    int compared = 0;
    for (const QRect& part : uncovered)
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x, ++compared)
                if (shown.pixel(x, y) != background.pixel(x, y))
                    QFAIL(qPrintable(QString("background at %1,%2: %3, picture %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(describe(shown.pixel(x, y)))
                                         .arg(describe(background.pixel(x, y)))));
    QVERIFY(compared > shown.width() * shown.height() / 2);

    // The banner's picture, clipped to its box.
    const QRect banner = deviceBox(form->banner->geometry(), ratio);
    QCOMPARE(shown.copy(banner),
             drawingAt("banner@2x.gif", ratio).copy(banner.translated(-banner.topLeft())));
}

void HighDensityTest::paintedCaptionsAreDrawnForTheDensity_data() {
    QTest::addColumn<QRect>("caption");  // in logical pixels
    QTest::newRow("input caption") << QRect(QPoint(25, 46), QPoint(137, 58));
    QTest::newRow("product title") << QRect(QPoint(16, 6), QPoint(278, 21));
    QTest::newRow("row header 1") << QRect(QPoint(24, 107), QPoint(60, 134));
    QTest::newRow("bar caption PageRank") << QRect(QPoint(23, 181), QPoint(73, 195));
    QTest::newRow("bar caption snapshot") << QRect(QPoint(292, 181), QPoint(346, 195));
}

void HighDensityTest::paintedCaptionsAreDrawnForTheDensity() {
    QFETCH(QRect, caption);
    const QRect device = deviceBox(caption, ratio);
    // Not the 96 dpi picture enlarged pixel by pixel, as it would be without the drawing for the
    // density...
    const QImage enlarged = QImage(":/artwork/window-background.jpg")
                                .convertToFormat(QImage::Format_RGB32)
                                .scaled(QSize(qRound(500 * ratio), qRound(241 * ratio)));
    int unlike = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            unlike += !closeTo(shown.pixel(x, y), enlarged.pixel(x, y), 48);
    const double share = double(unlike) / (device.width() * device.height());
    QVERIFY2(share > 0.08, qPrintable(QString("%1 of the pixels unlike").arg(share)));
    // ...and at twice the density, edges finer than a 96 dpi pixel.
    if (ratio == 2.0) {
        const double uneven = unevenBlocks(shown, device);
        QVERIFY2(uneven > 0.08, qPrintable(QString("%1 of the 2x2 blocks uneven").arg(uneven)));
    }
}

void HighDensityTest::controlsStandOnTheirPaintedPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");  // the painted place, logical pixels, both ends included
    QTest::addColumn<QColor>("painted");
    QTest::addColumn<QColor>("ink");  // of text drawn at start, if any

    const QColor cell(239, 239, 239), strip(226, 235, 244);
    const auto box = [](int x0, int y0, int x1, int y1) {
        return QRect(QPoint(x0, y0), QPoint(x1, y1));
    };
    // Grid columns by engine; row 1 y 107-134, row 2 y 136-170.
    const int columns[][2] = {{77, 147}, {149, 216}, {218, 281}, {283, 355}, {357, 426}};
    const char* row1[] = {"baiduIndexedPages", "googleIndexedPages", "yahooIndexedPages",
                          "sogouIndexedPages", "sosoIndexedPages"};
    const char* row2[] = {"baiduBacklinks", "googleBacklinks", "yahooBacklinks", "sogouBacklinks",
                          "sosoBacklinks"};
    for (int i = 0; i < 5; ++i) {
        QTest::newRow(row1[i]) << row1[i] << box(columns[i][0], 107, columns[i][1], 134) << cell
                               << QColor();
        QTest::newRow(row2[i]) << row2[i] << box(columns[i][0], 136, columns[i][1], 170) << cell
                               << QColor();
    }
    // The bottom bar's strip after each caption.
    QTest::newRow("pageRank") << "pageRank" << box(74, 181, 161, 195) << strip << QColor();
    QTest::newRow("alexaRank") << "alexaRank" << box(200, 181, 291, 195) << strip << QColor();
    QTest::newRow("baiduSnapshotLine")
        << "baiduSnapshotLine" << box(347, 181, 491, 195) << strip << QColor();
    QTest::newRow("upgradeLink on the pill")
        << "upgradeLink" << box(385, 7, 457, 22) << QColor(189, 204, 211) << QColor(0, 64, 64);
}

void HighDensityTest::controlsStandOnTheirPaintedPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QColor, painted);
    QFETCH(QColor, ink);
    const auto* control = form->findChild<QWidget*>(name);
    QVERIFY(control);
    // Where the control's box and its place meet, the window shows the place's colour (or the
    // control's text over it): the place is painted where the control stands, at the scale. A
    // label box may reach two pixels past its cell, into the grid's separators.
    const QRect meet = deviceBox(control->geometry() & place, ratio);
    QVERIFY(meet.width() > 10 * ratio && meet.height() > 8 * ratio);
    for (int y = meet.top(); y <= meet.bottom(); ++y)
        for (int x = meet.left(); x <= meet.right(); ++x)
            if (!paintedOrInkOver(shown.pixel(x, y), painted, ink))
                QFAIL(qPrintable(
                    QString("%1,%2: %3").arg(x).arg(y).arg(describe(shown.pixel(x, y)))));
}

void HighDensityTest::textBoxAndButtonFollowThePaintedCaption() {
    // In the body's band above the grid (y 32-73), side by side after the caption's ink.
    const QRect band = deviceBox(QRect(QPoint(0, 32), QPoint(498, 73)), ratio);
    const QRect caption =
        inkIn(shown, deviceBox(QRect(QPoint(0, 36), QPoint(143, 72)), ratio), isDarkInk);
    const QRect domainEditBox = deviceBox(form->domainEdit->geometry(), ratio);
    const QRect queryButtonBox = deviceBox(form->queryButton->geometry(), ratio);
    QVERIFY2(caption.isValid() && caption.right() < domainEditBox.left(),
             qPrintable(describe(caption)));
    QVERIFY(domainEditBox.right() < queryButtonBox.left());
    QVERIFY(band.contains(domainEditBox) && band.contains(queryButtonBox));
    // The text box's white field fills its box at the scale, the body right outside it.
    QVERIFY(closeTo(shown.pixel(domainEditBox.right() - 3 * ratio, domainEditBox.center().y()),
                    Qt::white, 0));
    QVERIFY(closeTo(shown.pixel(domainEditBox.right() + 2 * ratio, domainEditBox.center().y()),
                    QColor(185, 196, 202), 12));
}

void HighDensityTest::closeMarkStandsOnTheUnpaintedEndOfTheTitleStrip() {
    // The white "X" inside closeMark's box, within x 476-485 of the title strip, where the picture
    // paints nothing but the strip.
    const QRect place = deviceBox(QRect(QPoint(476, 0), QPoint(485, 31)), ratio);
    const QRect mark =
        inkIn(shown, deviceBox(QRect(QPoint(456, 0), QPoint(498, 31)), ratio), isWhiteInk);
    QVERIFY2(mark.isValid() && place.contains(mark), qPrintable(describe(mark)));
    QVERIFY(deviceBox(form->closeMark->geometry(), ratio).contains(mark));
    QVERIFY(mark.height() > 6 * ratio);
}

void HighDensityTest::linkCursorIsDrawnForTheDensity() {
    const QImage drawing = QImage(":/artwork/link-cursor@2x.ico")
                               .scaled(QSize(qRound(32 * ratio), qRound(32 * ratio)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QWidget* link :
         {static_cast<QWidget*>(form->closeMark), static_cast<QWidget*>(form->upgradeLink)}) {
        // The pointer over the link: the X server shows the hand drawn for the density, the
        // fingertip on the pointer.
        QCursor::setPos(link->mapToGlobal(link->rect().center()));
        ShownCursor cursor;
        QTRY_VERIFY_WITH_TIMEOUT((cursor = shownCursor()).picture.size() == drawing.size(), 5000);
        QCOMPARE(cursor.hotSpot, QPoint(qRound(12 * ratio), qRound(8 * ratio)));
        QVERIFY2(cursor.picture == drawing, qPrintable(link->objectName()));
        QCursor::setPos(form->mapToGlobal(QPoint(40, 90)));  // the grid's header row: the arrow
        QTRY_VERIFY_WITH_TIMEOUT(shownCursor().picture.size() != drawing.size(), 5000);
    }
}

void HighDensityTest::resultsAreDrawnInsideTheirBoxes() {
    FixtureSite site(distinctResultValues());
    MainWindow queried(site.settings(), engine::fetchKeptForRun(),
                       [](const QUrl&) { return true; });
    queried.move(0, 0);
    queried.show();
    QVERIFY(QTest::qWaitForWindowExposed(&queried));
    queried.domainEdit->setText("example.com");
    queried.queryButton->click();
    QTest::qWait(200);
    const QImage after = windowPart(grabScreen(), queried);
    saveForALook(after, QString("window-with-results-at-%1x.png").arg(ratio));

    // A count of indexed pages: blue, inside sosoIndexedPages's box and centred over the Soso
    // column.
    const QRect lso = deviceBox(queried.sosoIndexedPages->geometry(), ratio);
    const QRect blue = inkIn(after, lso.adjusted(-8, -8, 8, 8), isBlueInk);
    QVERIFY2(blue.isValid() && lso.contains(blue), qPrintable(describe(blue)));
    const QRect soso = deviceBox(QRect(QPoint(357, 107), QPoint(426, 134)), ratio);
    QVERIFY2(std::abs((blue.left() + blue.right()) - (soso.left() + soso.right())) <= 4 * ratio,
             qPrintable(describe(blue)));
    // The long snapshot line runs to its box's right end, and stops there.
    const QRect kz = deviceBox(queried.baiduSnapshotLine->geometry(), ratio);
    // Looked for up to the right end of the bar's light strip, x 491, y 195.
    const QRect strip = deviceBox(QRect(QPoint(0, 0), QPoint(491, 195)), ratio);
    const QRect line = inkIn(after, QRect(kz.topLeft(), strip.bottomRight()), isDarkInk);
    QVERIFY2(line.right() >= kz.right() - 8 * ratio && line.right() <= kz.right(),
             qPrintable(describe(line)));
    // The controls' text is drawn by the toolkit at the scale: the domain in domainEdit's box.
    const QRect domainEditBox = deviceBox(queried.domainEdit->geometry(), ratio);
    const QRect typed = inkIn(after, domainEditBox.adjusted(3, 3, -3, -3), isDarkInk);
    QVERIFY2(typed.isValid() && typed.height() > 7 * ratio, qPrintable(describe(typed)));
}

QTEST_MAIN(HighDensityTest)
#include "high_density_test.moc"
