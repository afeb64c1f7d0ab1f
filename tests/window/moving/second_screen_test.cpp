// The snap on a desktop of two monitors: the primary one of 1024 x 768 at (0,0) and a larger one
// of 1280 x 1024 to its right, which leaves a gap below the primary one that no monitor covers.
// The window is snapped onto the monitor under the pointer; with the pointer in the gap, onto
// the one the window lies on most.
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "window/form/main_window.h"

namespace {

bool neverOpen(const QUrl&) {
    return false;
}

// A point of the grid's header row, where no control lies.
constexpr QPoint kHeaderRow(40, 90);

void sendMouse(MainWindow& form, QEvent::Type type, Qt::MouseButton button, QPoint global) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, form.mapFromGlobal(QPointF(global)), QPointF(global), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&form, &event);
}

}  // namespace

class SecondScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void snapsOntoTheScreenUnderThePointer_data();
    void snapsOntoTheScreenUnderThePointer();
    void dragOntoTheSecondScreen();
};

void SecondScreenTest::initTestCase() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
    QCOMPARE(screens.at(1)->geometry(), QRect(1024, 0, 1280, 1024));
}

void SecondScreenTest::snapsOntoTheScreenUnderThePointer_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("snapped");

    // The pointer stands at `at` + (40, 90).
    QTest::newRow("past the right monitor's right edge") << QPoint(1865, 100) << QPoint(1805, 100);
    QTest::newRow("past the right monitor's bottom edge") << QPoint(1100, 810) << QPoint(1100, 782);
    QTest::newRow("wholly on the right monitor") << QPoint(1500, 700) << QPoint(1500, 700);
    QTest::newRow("across both, pointer on the right one") << QPoint(990, 100) << QPoint(990, 100);
    QTest::newRow("across both, pointer on the primary one")
        << QPoint(900, 100) << QPoint(525, 100);
    QTest::newRow("pointer in the gap, window on no monitor: the primary one")
        << QPoint(460, 810) << QPoint(460, 526);
    // The pointer at (940, 890) is in the gap; most of the window lies on the right monitor.
    QTest::newRow("pointer in the gap, window mostly on the right one")
        << QPoint(900, 800) << QPoint(1024, 800);
    // The pointer at (150, 790) is in the gap; most of the window lies on the primary one.
    QTest::newRow("pointer in the gap, window mostly on the primary one")
        << QPoint(110, 700) << QPoint(110, 526);
}

void SecondScreenTest::snapsOntoTheScreenUnderThePointer() {
    QFETCH(QPoint, at);
    QFETCH(QPoint, snapped);

    MainWindow form(engine::builtInSettings(), engine::fetchKeptForRun(), neverOpen);
    form.move(at);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.pos(), at);

    QTest::mousePress(&form, Qt::RightButton, Qt::NoModifier, kHeaderRow);
    QCOMPARE(form.pos(), snapped);
}

void SecondScreenTest::dragOntoTheSecondScreen() {
    MainWindow form(engine::builtInSettings(), engine::fetchKeptForRun(), neverOpen);
    form.move(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // From the primary monitor onto the right one, until 30 px lie below its bottom edge.
    const QPoint from = form.mapToGlobal(kHeaderRow);
    const QPoint to(1400, 1024 - 242 + 30 + kHeaderRow.y());
    sendMouse(form, QEvent::MouseButtonPress, Qt::LeftButton, from);
    sendMouse(form, QEvent::MouseMove, Qt::NoButton, (from + to) / 2);
    sendMouse(form, QEvent::MouseMove, Qt::NoButton, to);
    QCOMPARE(form.pos(), to - kHeaderRow);
    sendMouse(form, QEvent::MouseButtonRelease, Qt::LeftButton, to);
    QCOMPARE(form.pos(), QPoint(1400 - kHeaderRow.x(), 1024 - 242));
}

QTEST_MAIN(SecondScreenTest)
#include "second_screen_test.moc"
