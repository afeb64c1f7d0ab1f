// MainWindow on a real X server (run under with-xvfb.sh): what the started window shows, where a
// query's results are drawn, and how the window behaves while a query waits for the network.
// Screenshots are taken from the X server's root window. With SITE_PRESENCE_SCREENSHOT_DIR set,
// they are also saved there for a look.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "tests/window/support/fixture_site.h"
#include "tests/window/support/screen_pixels.h"
#include "window/controls/click_label.h"
#include "window/form/main_window.h"
#include "window/controls/picture_box.h"

using engine::Result;
using window_test::FixtureSite;
using namespace window_test;

namespace {

const QString kHint = QString::fromUtf16(u"\u4e0d\u8981\u8f93\u5165http://");

// Runs a command line of the X tools; each is cut off after a few seconds.
bool runTool(const QString& command) {
    return std::system(qPrintable("timeout 10 " + command + " >/dev/null 2>&1")) == 0;
}

}  // namespace

class MainWindowScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void windowAsksForNoTaskBarButton();
    void startedWindowShowsItsPaintedRegions_data();
    void startedWindowShowsItsPaintedRegions();
    void startedWindowShowsTextsOfItsControls();
    void queryDrawsEachResultInsideItsBox();
    void heldQueryShowsFirstGroupRepaintsKeepsInputWaitingAndDropsRunStarts();

  private:
    // A shown, active window for `settings`; fetches as a run does, opened pages only noted.
    std::unique_ptr<MainWindow> showForm(const engine::Settings& settings);

    QList<QUrl> openedUrls;
};

void MainWindowScreenTest::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    // The layout is in pixels at 96 dots per inch: 9 points are 12 pixels.
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0);
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
}

std::unique_ptr<MainWindow> MainWindowScreenTest::showForm(const engine::Settings& settings) {
    auto form =
        std::make_unique<MainWindow>(settings, engine::fetchKeptForRun(), [this](const QUrl& url) {
            openedUrls << url;
            return true;
        });
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    // Painted and flushed to the X server before anything is grabbed.
    QTest::qWait(200);
    return form;
}

void MainWindowScreenTest::windowAsksForNoTaskBarButton() {
    const auto form = showForm(engine::builtInSettings());
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(form->winId()), "_NET_WM_STATE"});
    QVERIFY(xprop.waitForFinished(10000));
    const QString state = QString::fromLatin1(xprop.readAllStandardOutput());
    QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(state));
}

void MainWindowScreenTest::startedWindowShowsItsPaintedRegions_data() {
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");

    const QColor white(255, 255, 255), header(207, 219, 233), cell(239, 239, 239);
    const int jpeg = 20;  // the picture is a JPEG and its gradients are "about" these colours
    QTest::newRow("title strip, top left") << QPoint(1, 1) << QColor(17, 56, 95) << jpeg;
    QTest::newRow("title strip, bottom right") << QPoint(497, 30) << QColor(40, 87, 131) << jpeg;
    QTest::newRow("pill under upgradeLink") << QPoint(388, 15) << QColor(189, 204, 211) << jpeg;
    QTest::newRow("body, top") << QPoint(5, 33) << QColor(185, 196, 202) << jpeg;
    QTest::newRow("body, bottom") << QPoint(5, 176) << QColor(199, 213, 222) << jpeg;
    QTest::newRow("grid header row") << QPoint(40, 80) << header << jpeg;
    QTest::newRow("row-header column") << QPoint(15, 150) << header << jpeg;
    QTest::newRow("separator x 76") << QPoint(76, 90) << white << jpeg;
    QTest::newRow("separator x 148") << QPoint(148, 100) << white << jpeg;
    QTest::newRow("separator x 427") << QPoint(427, 90) << white << jpeg;
    QTest::newRow("separator y 106") << QPoint(40, 106) << white << jpeg;
    QTest::newRow("separator y 135") << QPoint(40, 135) << white << jpeg;
    // Under empty result labels the painted cells show unchanged.
    QTest::newRow("cell under baiduIndexedPages") << QPoint(112, 124) << cell << jpeg;
    QTest::newRow("cell under sosoBacklinks") << QPoint(392, 156) << cell << jpeg;
    QTest::newRow("sixth column") << QPoint(460, 150) << cell << jpeg;
    QTest::newRow("bottom bar frame, left") << QPoint(2, 188) << QColor(85, 140, 196) << jpeg;
    QTest::newRow("bottom bar frame, right") << QPoint(497, 188) << QColor(108, 168, 230) << jpeg;
    QTest::newRow("bottom bar strip") << QPoint(282, 188) << QColor(226, 235, 244) << jpeg;
    QTest::newRow("strip under pageRank") << QPoint(150, 190) << QColor(226, 235, 244) << jpeg;
    QTest::newRow("strip under baiduSnapshotLine")
        << QPoint(470, 190) << QColor(226, 235, 244) << jpeg;
    QTest::newRow("banner area above banner") << QPoint(250, 199) << white << jpeg;
}

void MainWindowScreenTest::startedWindowShowsItsPaintedRegions() {
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);
    const auto form = showForm(engine::builtInSettings());
    const QImage shown = windowPart(grabScreen(), *form);
    const QRgb actual = shown.pixel(pixel);
    QVERIFY2(closeTo(actual, expected, tolerance), qPrintable(describe(actual)));
}

void MainWindowScreenTest::startedWindowShowsTextsOfItsControls() {
    const auto form = showForm(engine::builtInSettings());
    const QImage shown = windowPart(grabScreen(), *form);
    saveForALook(shown, "started-window.png");
    QCOMPARE(shown.size(), QSize(499, 242));

    // The banner: the picture's own pixels, unscaled from the box's corner, clipped at 497 x 41.
    const QImage banner = QImage(":/artwork/banner.gif").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.copy(0, 200, 497, 41), banner.copy(0, 0, 497, 41));
    // Below the picture, the bottom row shows the window's own background colour.
    QCOMPARE(QColor(shown.pixel(250, 241)), form->palette().color(QPalette::Window));

    // The hint in domainEdit: dark glyphs over its width, starting near the box's left edge.
    const QRect domainEditInner = form->domainEdit->geometry().adjusted(2, 2, -3, -3);
    const QRect hint = inkIn(shown, domainEditInner, isDarkInk);
    QVERIFY(hint.isValid());
    const int advance = form->domainEdit->fontMetrics().horizontalAdvance(kHint);
    QVERIFY2(std::abs(hint.width() - advance) <= 8,
             qPrintable(QString("hint ink %1 px wide, text %2 px").arg(hint.width()).arg(advance)));
    QVERIFY(hint.left() < domainEditInner.left() + 6);

    // The painted input caption, the white close mark and the dark teal upgrade link.
    QVERIFY(inkIn(shown, QRect(25, 46, 113, 13), isDarkInk).width() > 90);
    const QRect close = inkIn(shown, form->closeMark->geometry(), isWhiteInk);
    QVERIFY(close.isValid() && close.width() >= 5);
    const QRect upgrade = inkIn(shown, form->upgradeLink->geometry(), [](QRgb p) {
        return qRed(p) < 90 && qGreen(p) < 120 && qBlue(p) < 120 && qGreen(p) > qRed(p);
    });
    QVERIFY(upgrade.isValid() && upgrade.width() > 40);
}

void MainWindowScreenTest::queryDrawsEachResultInsideItsBox() {
    FixtureSite site(distinctResultValues());
    const auto form = showForm(site.settings());
    form->domainEdit->setText("example.com");
    const QImage before = windowPart(grabScreen(), *form);

    form->queryButton->click();
    QTest::qWait(100);
    const QImage after = windowPart(grabScreen(), *form);
    saveForALook(after, "window-with-results.png");
    QCOMPARE(site.targets().size(), std::size_t(engine::kRowCount));

    for (const auto& [label, value] : distinctResultValues()) {
        ClickLabel* shown = form->resultLabel(label);
        QCOMPARE(shown->text(), QString::fromStdU16String(value));
        QCOMPARE(shown->accessibleName(), shown->text());
    }

    // A count of indexed pages: blue, centred, inside sosoIndexedPages's box.
    const QRect lso = form->sosoIndexedPages->geometry();
    const QRect blue = inkIn(after, lso.adjusted(-6, -6, 6, 6), isBlueInk);
    QVERIFY(blue.isValid());
    QVERIFY2(lso.contains(blue), qPrintable("blue ink at " + describe(blue)));
    QVERIFY(std::abs((blue.left() + blue.right()) - (lso.left() + lso.right())) <= 3);
    QVERIFY(blue.top() < lso.top() + 6);  // at the top of the box

    // A backlink count: red inside sosoBacklinks's box.
    const QRect lsof = form->sosoBacklinks->geometry();
    const QRect red = inkIn(after, lsof.adjusted(-6, -6, 6, 6), isRedInk);
    QVERIFY(red.isValid());
    QVERIFY(lsof.contains(red));
    QVERIFY(std::abs((red.left() + red.right()) - (lsof.left() + lsof.right())) <= 3);

    // The long snapshot line runs to the right end of baiduSnapshotLine's box and stops there: the
    // bar to its right and the banner below are as they were before the query.
    const QRect kz = form->baiduSnapshotLine->geometry();
    QVERIFY(inkIn(after, kz, isDarkInk).right() >= kz.right() - 8);
    QCOMPARE(differingPixels(before, after, QRect(kz.right() + 1, 178, 499 - kz.right() - 1, 22)),
             0);
    QCOMPARE(differingPixels(before, after, QRect(0, 200, 499, 42)), 0);
}

void MainWindowScreenTest::heldQueryShowsFirstGroupRepaintsKeepsInputWaitingAndDropsRunStarts() {
    FixtureSite site(distinctResultValues());
    site.holdRow(6);
    const auto form = showForm(site.settings());
    form->domainEdit->setText("example.com");
    const QString windowId = QString::number(form->winId());
    const QPoint queryButtonCentre =
        form->queryButton->mapToGlobal(form->queryButton->rect().center());

    // Watched from a second thread while the window thread is inside the run; what needs the
    // window thread is sent there and runs between the run's steps.
    struct DuringHold {
        bool held = false;
        QImage firstGroup, afterExpose;
        bool repainted = false;
        QString domainEditText;
        bool queryButtonEnabled = false;
        bool cursorUnchanged = false;
        std::size_t requests = 0;
        bool pressedDuringRun = false;
        std::size_t requestsAfterPress = 0;
    } during;
    // Clicks of queryButton whose handler has returned: connected after the window's own handler,
    // this runs when the handler is done.
    std::atomic<int> queryButtonClicksHandled = 0;
    QObject::connect(form->queryButton, &QPushButton::clicked, [&] { ++queryButtonClicksHandled; });
    auto onWindowThread = [](const std::function<void()>& task) {
        QMetaObject::invokeMethod(qApp, task, Qt::BlockingQueuedConnection);
    };
    std::thread watcher([&] {
        during.held = site.waitUntilHeld(std::chrono::seconds(15));
        if (during.held) {
            onWindowThread([&] { during.firstGroup = windowPart(grabScreen(), *form); });

            // The X server drops the window's pixels on unmap; after the map it shows only what
            // the window paints again.
            runTool("xdotool windowunmap --sync " + windowId);
            runTool("xdotool windowmap --sync " + windowId);
            for (int attempt = 0; attempt < 100 && !during.repainted; ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                onWindowThread([&] { during.afterExpose = windowPart(grabScreen(), *form); });
                during.repainted = during.afterExpose == during.firstGroup;
            }

            // Input given now: the pointer onto queryButton (where it also takes the keys when no
            // window manager gives the focus), Tab to domainEdit, type over its text, click
            // queryButton.
            runTool(QString("xdotool mousemove --sync %1 %2")
                        .arg(queryButtonCentre.x())
                        .arg(queryButtonCentre.y()));
            runTool("xdotool key --delay 20 Tab a b");
            runTool("xdotool click 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            onWindowThread([&] {
                during.domainEditText = form->domainEdit->text();
                during.queryButtonEnabled = form->queryButton->isEnabled();
                during.cursorUnchanged = QApplication::overrideCursor() == nullptr;
            });
            during.requests = site.targets().size();

            // A screen reader's press of queryButton is no input, so nothing holds it back: it
            // reaches the click handler during the run, which returns at once and starts no
            // second run inside the first.
            onWindowThread([&] {
                QAccessible::queryAccessibleInterface(form->queryButton)
                    ->actionInterface()
                    ->doAction(QAccessibleActionInterface::pressAction());
            });
            for (int attempt = 0; attempt < 100 && queryButtonClicksHandled == 0; ++attempt)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            during.pressedDuringRun = queryButtonClicksHandled == 1;
            during.requestsAfterPress = site.targets().size();
        }
        site.release();
    });

    form->queryButton->click();
    const std::size_t requestsOfFirstRun = site.targets().size();
    watcher.join();

    QVERIFY(during.held);
    saveForALook(during.firstGroup, "window-while-row-6-is-held.png");
    // The first five counts are painted while row 6 is still on its way; nothing after them.
    for (QWidget* count : {static_cast<QWidget*>(form->baiduIndexedPages),
                           static_cast<QWidget*>(form->googleIndexedPages),
                           static_cast<QWidget*>(form->yahooIndexedPages),
                           static_cast<QWidget*>(form->sogouIndexedPages),
                           static_cast<QWidget*>(form->sosoIndexedPages)})
        QVERIFY2(inkIn(during.firstGroup, count->geometry(), isBlueInk).isValid(),
                 qPrintable(count->objectName()));
    for (QWidget* later :
         {static_cast<QWidget*>(form->baiduBacklinks), static_cast<QWidget*>(form->sosoBacklinks),
          static_cast<QWidget*>(form->pageRank)})
        QVERIFY2(!inkIn(during.firstGroup, later->geometry(), isRedInk).isValid(),
                 qPrintable(later->objectName()));
    QVERIFY2(during.repainted, "the window was not painted again after it was mapped");

    // Input given during the run waited: nothing of it had arrived, the run was not disturbed.
    QCOMPARE(during.domainEditText, QString("example.com"));
    QVERIFY(during.queryButtonEnabled);
    QVERIFY(during.cursorUnchanged);
    QCOMPARE(during.requests, std::size_t(6));
    QVERIFY(during.pressedDuringRun);
    QCOMPARE(during.requestsAfterPress, std::size_t(6));
    QCOMPARE(requestsOfFirstRun, std::size_t(engine::kRowCount));

    // After the run it is handled in order: Tab, "a", "b" into domainEdit. The click on queryButton
    // made during the run is a press of a run start: it is dropped, and no second run follows.
    QTRY_VERIFY_WITH_TIMEOUT(form->domainEdit->text().endsWith("ab"), 5000);
    QTest::qWait(500);
    QCOMPARE(site.targets().size(), std::size_t(engine::kRowCount));
    // A click given after the run starts the next one, with the domain as typed.
    const std::string typed = form->domainEdit->text().toStdString();
    QVERIFY(runTool(QString("xdotool mousemove --sync %1 %2 click 1")
                        .arg(queryButtonCentre.x() + 1)
                        .arg(queryButtonCentre.y())));
    QTRY_COMPARE_WITH_TIMEOUT(site.targets().size(), std::size_t(2 * engine::kRowCount), 15000);
    const std::vector<std::string> targets = site.targets();
    for (std::size_t i = engine::kRowCount; i < targets.size(); ++i)
        QVERIFY2(targets[i].ends_with(typed), targets[i].c_str());
}

QTEST_MAIN(MainWindowScreenTest)
#include "main_window_screen_test.moc"
