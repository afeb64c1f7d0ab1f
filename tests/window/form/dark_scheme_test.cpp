// MainWindow under a dark colour scheme on a real X server (run under with-xvfb.sh): qt6ct's
// "darker" scheme, set up by this test in a configuration directory of its own before the
// application starts. The labels over the picture draw exactly what they draw under the standard
// light scheme; the text box and the button take the dark scheme and stay legible.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "tests/window/support/fixture_site.h"
#include "tests/window/support/screen_pixels.h"
#include "window/controls/click_label.h"
#include "window/form/main_window.h"

using namespace window_test;

namespace {

const QString kDarkScheme = "/usr/share/qt6ct/colors/darker.conf";

// The pixels of every label, after a query, of a window made under the application's palette.
struct LabelPixels {
    std::map<QString, QImage> boxes;
    QImage window;
};

}  // namespace

class DarkSchemeTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void labelsOverThePictureDrawAsUnderTheLightScheme();
    void textBoxAndButtonTakeTheSchemeAndStayLegible();

  private:
    // Shows a window, runs one query against the fixture site and takes its pixels.
    LabelPixels queriedWindow();
};

void DarkSchemeTest::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    // The scheme is in force: dark window, light text.
    const QPalette palette = QApplication::palette();
    QVERIFY2(palette.color(QPalette::Window).lightness() < 100,
             qPrintable(palette.color(QPalette::Window).name()));
    QVERIFY(palette.color(QPalette::WindowText).lightness() > 200);
}

LabelPixels DarkSchemeTest::queriedWindow() {
    FixtureSite site(distinctResultValues());
    MainWindow form(site.settings(), engine::fetchKeptForRun(), [](const QUrl&) { return true; });
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the window did not become active");
    form.domainEdit->setText("example.com");
    form.queryButton->click();
    QTest::qWait(200);
    LabelPixels shot;
    shot.window = windowPart(grabScreen(), form);
    for (ClickLabel* label : form.findChildren<ClickLabel*>())
        shot.boxes[label->objectName()] = shot.window.copy(label->geometry());
    return shot;
}

void DarkSchemeTest::labelsOverThePictureDrawAsUnderTheLightScheme() {
    const LabelPixels dark = queriedWindow();
    saveForALook(dark.window, "dark-scheme-with-results.png");

    // The ink that lies on the light strip and on the title strip, as the light scheme has it.
    const auto ink = [&](const char* name, bool (*isInk)(QRgb)) {
        return inkIn(dark.boxes.at(name), dark.boxes.at(name).rect(), isInk);
    };
    QVERIFY2(ink("alexaRank", isDarkInk).width() > 30, "alexaRank is not drawn in black");
    QVERIFY2(ink("baiduSnapshotLine", isDarkInk).width() > 100,
             "baiduSnapshotLine is not drawn in black");
    QVERIFY2(ink("closeMark", isWhiteInk).width() >= 5, "closeMark is not drawn in white");
    QVERIFY2(ink("sosoIndexedPages", isBlueInk).width() > 20,
             "sosoIndexedPages is not drawn in blue");

    // Every label pixel for pixel as under the standard light colours of the same style.
    const QPalette darkPalette = QApplication::palette();
    QApplication::setPalette(QApplication::style()->standardPalette());
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 200);
    const LabelPixels light = queriedWindow();
    QApplication::setPalette(darkPalette);
    saveForALook(light.window, "light-scheme-with-results.png");
    QCOMPARE(dark.boxes.size(), std::size_t(15));
    for (const auto& [name, pixels] : dark.boxes)
        QVERIFY2(pixels == light.boxes.at(name), qPrintable(name + " differs"));
}

void DarkSchemeTest::textBoxAndButtonTakeTheSchemeAndStayLegible() {
    MainWindow form(engine::builtInSettings(), engine::fetchKeptForRun(),
                    [](const QUrl&) { return true; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(200);
    const QImage shown = windowPart(grabScreen(), form);
    saveForALook(shown, "dark-scheme-started.png");

    for (QWidget* control :
         {static_cast<QWidget*>(form.domainEdit), static_cast<QWidget*>(form.queryButton)}) {
        const QRect inside = control->geometry().adjusted(3, 3, -3, -3);
        // Dark like the scheme, not the light face of the standard colours...
        const QRgb middle = shown.pixel(inside.right() - 2, inside.center().y());
        QVERIFY2(qGray(middle) < 100, qPrintable(control->objectName() + ": " + describe(middle)));
        // ...with its text standing out.
        const int contrast = contrastIn(shown, inside);
        QVERIFY2(contrast > 100,
                 qPrintable(control->objectName() + QString(": contrast %1").arg(contrast)));
    }
}

int main(int argc, char* argv[]) {
    // The scheme the way a user sets it: qt6ct's configuration, Fusion with its "darker" colours.
    QTemporaryDir config;
    if (!QFile::exists(kDarkScheme) || !config.isValid() || !QDir(config.path()).mkpath("qt6ct"))
        qFatal("needs qt6ct's colour scheme %s and a temporary directory", qPrintable(kDarkScheme));
    QFile settings(config.filePath("qt6ct/qt6ct.conf"));
    if (!settings.open(QIODevice::WriteOnly))
        qFatal("cannot write the qt6ct configuration");
    settings.write(
        QString("[Appearance]\ncolor_scheme_path=%1\ncustom_palette=true\nstyle=Fusion\n")
            .arg(kDarkScheme)
            .toUtf8());
    settings.close();
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORMTHEME", "qt6ct");

    QApplication application(argc, argv);
    DarkSchemeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dark_scheme_test.moc"
