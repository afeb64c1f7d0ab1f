// Presses on the window's own surface on a real X screen of 1024 x 768: a right or middle press
// snaps at once, a left press snaps on its release, whether or not the pointer moved.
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

}  // namespace

class SurfacePressTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void pressSnapsAtOnce_data();
    void pressSnapsAtOnce();
    void leftPressSnapsOnRelease_data();
    void leftPressSnapsOnRelease();

  private:
    // Shows `form` at `position` and waits until it stands there.
    static bool showAt(MainWindow& form, QPoint position);
};

void SurfacePressTest::initTestCase() {
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
}

bool SurfacePressTest::showAt(MainWindow& form, QPoint position) {
    form.move(position);
    form.show();
    return QTest::qWaitForWindowExposed(&form) &&
           QTest::qWaitFor([&] { return form.pos() == position; });
}

void SurfacePressTest::pressSnapsAtOnce_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("snapped");

    // 1024 - 499 = 525 and 768 - 242 = 526.
    QTest::newRow("right, past right and bottom")
        << Qt::RightButton << QPoint(700, 600) << QPoint(525, 526);
    QTest::newRow("middle, past right and bottom")
        << Qt::MiddleButton << QPoint(700, 600) << QPoint(525, 526);
    QTest::newRow("right, before left and top")
        << Qt::RightButton << QPoint(-60, -30) << QPoint(0, 0);
    QTest::newRow("middle, past the right edge only")
        << Qt::MiddleButton << QPoint(600, 100) << QPoint(525, 100);
    QTest::newRow("right, on the screen")
        << Qt::RightButton << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("right, less than a tenth outside")
        << Qt::RightButton << QPoint(574, 550) << QPoint(574, 550);
}

void SurfacePressTest::pressSnapsAtOnce() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    QFETCH(QPoint, snapped);

    MainWindow form(engine::builtInSettings(), engine::fetchKeptForRun(), neverOpen);
    QVERIFY(showAt(form, at));

    QTest::mousePress(&form, button, Qt::NoModifier, kHeaderRow);
    QCOMPARE(form.pos(), snapped);
    QTest::mouseRelease(&form, button, Qt::NoModifier, kHeaderRow);
    QCOMPARE(form.pos(), snapped);
}

void SurfacePressTest::leftPressSnapsOnRelease_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("snapped");

    QTest::newRow("past right and bottom") << QPoint(700, 600) << QPoint(525, 526);
    QTest::newRow("on the screen") << QPoint(300, 200) << QPoint(300, 200);
}

void SurfacePressTest::leftPressSnapsOnRelease() {
    QFETCH(QPoint, at);
    QFETCH(QPoint, snapped);

    MainWindow form(engine::builtInSettings(), engine::fetchKeptForRun(), neverOpen);
    QVERIFY(showAt(form, at));

    QTest::mousePress(&form, Qt::LeftButton, Qt::NoModifier, kHeaderRow);
    QCOMPARE(form.pos(), at);
    QTest::mouseRelease(&form, Qt::LeftButton, Qt::NoModifier, kHeaderRow);
    QCOMPARE(form.pos(), snapped);
}

QTEST_MAIN(SurfacePressTest)
#include "surface_press_test.moc"
