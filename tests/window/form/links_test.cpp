// The window's links: which control opens which page, the URL exactly as the browser gets it,
// and what a failed launch does. A recording opener stands where the desktop's browser would be.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/query/query.h"
#include "engine/query/settings.h"
#include "tests/engine/support/local_server.h"
#include "window/controls/click_label.h"
#include "window/controls/picture_box.h"
#include "window/form/main_window.h"
#include "window/form/open_failure_notice.h"

namespace {

engine::Settings linkSettings() {
    engine::Settings settings;
    settings.hostBaidu = "baidu.test";
    settings.hostGoogleHk = "google-hk.test";
    settings.hostGoogleCn = "google-cn.test";
    settings.hostYahooCn = "yahoo.test";
    settings.hostSogou = "sogou.test";
    settings.hostSoso = "soso.test";
    settings.hostWebmasterTools = "tools.test";
    settings.urlUpgrade = "http://upgrade.test/new?v=2";
    settings.urlBanner = "http://banner.test/";
    return settings;
}

// "http://", the row's host and prefix, then `domain` as it goes into the URL (encoded): what a
// count label opens. The prefixes are the query table's; their characters are checked in its test.
QByteArray rowPage(int row, const QByteArray& domain) {
    return QByteArray::fromStdString(engine::queryUrl(row, u"", linkSettings())) + domain;
}

// What the recording opener does when it is called.
enum class Launch { Opens, ReturnsFalse, ThrowsStdException, ThrowsOther };

// A window whose browser opener records every URL it is given and then does what `launch` says.
struct LinkWindow {
    explicit LinkWindow(const engine::Settings& settings = linkSettings())
        : form(settings, engine::fetchKeptForRun(), [this](const QUrl& url) {
              opened.push_back(url);
              switch (launch) {
                  case Launch::Opens:
                      return true;
                  case Launch::ReturnsFalse:
                      return false;
                  case Launch::ThrowsStdException:
                      throw std::runtime_error("no browser");
                  case Launch::ThrowsOther:
                      throw 42;
              }
              return true;
          }) {
        form.show();
    }

    void click(const char* control) {
        auto* widget = form.findChild<QWidget*>(control);
        QVERIFY2(widget != nullptr, control);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    std::vector<QUrl> opened;
    Launch launch = Launch::Opens;
    MainWindow form;
};

QAccessibleActionInterface* accessibleActions(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->actionInterface() : nullptr;
}

// The visible failure notices; the tests close them, so none outlives its test.
QList<QMessageBox*> notices() {
    QList<QMessageBox*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            found.append(box);
    return found;
}

void closeNotices() {
    for (QMessageBox* box : notices())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

Q_DECLARE_METATYPE(Launch)

class LinksTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { closeNotices(); }

    void eachControlOpensItsPage_data();
    void eachControlOpensItsPage();
    void domainTextGoesInAsTyped_data();
    void domainTextGoesInAsTyped();
    void everyClickLaunchesOnce();
    void aDoubleClickLaunchesOnce_data();
    void aDoubleClickLaunchesOnce();
    void pressesThatAreNoClickOpenNothing_data();
    void pressesThatAreNoClickOpenNothing();
    void clickAfterQueryUsesTheBoxAsItIsNow();
    void otherLabelsOpenNothing_data();
    void otherLabelsOpenNothing();
    void failedLaunchShowsTheUrlAndGoesOn_data();
    void failedLaunchShowsTheUrlAndGoesOn();
    void aFailedLaunchsNoticeHoldsNoPassword();
};

void LinksTest::eachControlOpensItsPage_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("url");
    // Each count opens the row its count is cut from: rows 1 to 5, each at a host of its own.
    int row = 1;
    for (const char* count : {"baiduIndexedPages", "googleIndexedPages", "yahooIndexedPages",
                              "sogouIndexedPages", "sosoIndexedPages"})
        QTest::newRow(count) << count << rowPage(row++, "example.com");
    QTest::newRow("upgradeLink") << "upgradeLink" << QByteArray("http://upgrade.test/new?v=2");
    QTest::newRow("banner") << "banner" << QByteArray("http://banner.test/");
}

void LinksTest::eachControlOpensItsPage() {
    QFETCH(QString, control);
    QFETCH(QByteArray, url);
    LinkWindow window;
    window.form.domainEdit->setText("example.com");

    window.click(control.toLatin1().constData());

    QCOMPARE(int(window.opened.size()), 1);
    QVERIFY(window.opened[0].isValid());
    QCOMPARE(window.opened[0].toEncoded(), url);
    QVERIFY(notices().isEmpty());

    // A screen reader's press action does what the click does.
    QAccessibleActionInterface* actions =
        accessibleActions(window.form.findChild<QWidget*>(control));
    QVERIFY(actions != nullptr);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(int(window.opened.size()), 2);
    QCOMPARE(window.opened[1], window.opened[0]);
}

// The box's text is appended as the query run appends it: as data, with what a query value cannot
// hold percent-encoded (UTF-8 bytes, upper-case hex). A null text keeps the box as the window
// starts.
void LinksTest::domainTextGoesInAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("hint text still in place")
        << QString() << "baiduIndexedPages"
        << rowPage(1, "%E4%B8%8D%E8%A6%81%E8%BE%93%E5%85%A5http://");
    QTest::newRow("empty box") << ""
                               << "baiduIndexedPages" << rowPage(1, "");
    QTest::newRow("blanks, not trimmed")
        << " my site.com "
        << "yahooIndexedPages" << rowPage(3, "%20my%20site.com%20");
    QTest::newRow("Chinese characters") << QString::fromUtf8("例子.中国") << "sogouIndexedPages"
                                        << rowPage(4, "%E4%BE%8B%E5%AD%90.%E4%B8%AD%E5%9B%BD");
    QTest::newRow("scheme and path")
        << "https://www.example.com/a"
        << "sosoIndexedPages" << rowPage(5, "https://www.example.com/a");
    QTest::newRow("case kept, a percent sign is data")
        << "Site%3AExample.COM"
        << "googleIndexedPages" << rowPage(2, "Site%253AExample.COM");
    QTest::newRow("fragment and parameter marks are data")
        << "a#b&c=d?e+f"
        << "baiduIndexedPages" << rowPage(1, "a%23b%26c=d%3Fe%2Bf");
}

void LinksTest::domainTextGoesInAsTyped() {
    QFETCH(QString, text);
    QFETCH(QString, control);
    QFETCH(QByteArray, url);
    LinkWindow window;
    if (!text.isNull())
        window.form.domainEdit->setText(text);

    window.click(control.toLatin1().constData());

    QCOMPARE(int(window.opened.size()), 1);
    QVERIFY(window.opened[0].isValid());
    QCOMPARE(window.opened[0].toEncoded(), url);
}

void LinksTest::everyClickLaunchesOnce() {
    LinkWindow window;
    window.form.domainEdit->setText("example.com");

    window.click("baiduIndexedPages");
    window.click("baiduIndexedPages");
    window.click("banner");
    window.click("banner");

    QCOMPARE(int(window.opened.size()), 4);
    QCOMPARE(window.opened[0].toEncoded(), rowPage(1, "example.com"));
    QCOMPARE(window.opened[1], window.opened[0]);
    QCOMPARE(window.opened[2].toEncoded(), "http://banner.test/");
    QCOMPARE(window.opened[3], window.opened[2]);
}

void LinksTest::aDoubleClickLaunchesOnce_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"baiduIndexedPages", "sosoIndexedPages", "upgradeLink", "banner"})
        QTest::newRow(name) << name;
}

// The second press of a double click is no click.
void LinksTest::aDoubleClickLaunchesOnce() {
    QFETCH(QString, control);
    LinkWindow window;
    window.form.domainEdit->setText("example.com");
    auto* widget = window.form.findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);

    // Through the window, as the window system gives it: press, release, press, release.
    QTest::mouseDClick(window.form.windowHandle(), Qt::LeftButton, {},
                       widget->mapTo(&window.form, widget->rect().center()));
    QCOMPARE(int(window.opened.size()), 1);
    // A click after it is a click again.
    window.click(control.toLatin1().constData());
    QCOMPARE(int(window.opened.size()), 2);
    QCOMPARE(window.opened[1], window.opened[0]);
}

// Only a left press and a left release, both inside the control, make a click.
void LinksTest::pressesThatAreNoClickOpenNothing_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releasedOutside");
    for (const char* name : {"baiduIndexedPages", "upgradeLink", "banner"}) {
        QTest::addRow("%s, released outside", name) << name << Qt::LeftButton << true;
        QTest::addRow("%s, right button", name) << name << Qt::RightButton << false;
        QTest::addRow("%s, middle button", name) << name << Qt::MiddleButton << false;
    }
}

void LinksTest::pressesThatAreNoClickOpenNothing() {
    QFETCH(QString, control);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releasedOutside);
    LinkWindow window;
    window.form.domainEdit->setText("example.com");
    auto* widget = window.form.findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    const QPoint inside = widget->mapTo(&window.form, widget->rect().center());
    // The grid's header row, where no control lies.
    const QPoint outside(40, 90);

    QTest::mousePress(window.form.windowHandle(), button, {}, inside);
    QTest::mouseRelease(window.form.windowHandle(), button, {}, releasedOutside ? outside : inside);
    QVERIFY(window.opened.empty());
    // A click after it is a click.
    window.click(control.toLatin1().constData());
    QCOMPARE(int(window.opened.size()), 1);
}

// A real query against a local server fills baiduIndexedPages; the text is then changed without a
// new query, and the click opens the page for the new text, whatever the label shows.
void LinksTest::clickAfterQueryUsesTheBoxAsItIsNow() {
    test_support::RequestLog requests;
    test_support::LocalHttpServer server(
        [](httplib::Server& routes) {
            routes.Get(".*", [](const httplib::Request&, httplib::Response& response) {
                // "相关网页1,230篇" in code page 936.
                response.set_content(
                    "\xcf\xe0\xb9\xd8\xcd\xf8\xd2\xb3"
                    "1,230\xc6\xaa",
                    "text/html");
            });
        },
        &requests);
    engine::Settings settings = linkSettings();
    for (const engine::RoleHost& endpoint : engine::kRoleHosts)
        settings.*endpoint.host = server.host();
    LinkWindow window(settings);
    window.form.domainEdit->setText("first.com");
    window.form.queryButton->click();
    QCOMPARE(window.form.baiduIndexedPages->text(), "1,230");
    QCOMPARE(server.url(requests.entries().front()), engine::queryUrl(1, u"first.com", settings));

    window.form.domainEdit->setText("second.com");
    window.click("baiduIndexedPages");

    QCOMPARE(int(window.opened.size()), 1);
    QCOMPARE(window.opened[0].toEncoded(),
             QByteArray::fromStdString(engine::queryUrl(1, u"second.com", settings)));
}

void LinksTest::otherLabelsOpenNothing_data() {
    QTest::addColumn<QString>("control");
    for (const char* name :
         {"baiduBacklinks", "googleBacklinks", "yahooBacklinks", "sogouBacklinks", "sosoBacklinks",
          "pageRank", "alexaRank", "baiduSnapshotLine"})
        QTest::newRow(name) << name;
}

void LinksTest::otherLabelsOpenNothing() {
    QFETCH(QString, control);
    LinkWindow window;
    window.form.domainEdit->setText("example.com");
    window.form.findChild<ClickLabel*>(control)->setResultText("12,345");

    window.click(control.toLatin1().constData());
    QAccessibleActionInterface* actions =
        accessibleActions(window.form.findChild<QWidget*>(control));
    QVERIFY(actions == nullptr ||
            !actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    QVERIFY(window.opened.empty());
    QVERIFY(notices().isEmpty());
}

// A launch that fails in any way shows one notice with the URL as selectable plain text; the
// window stays, takes the next click and the next launch goes through. A control character in
// the box fails before any browser is started.
void LinksTest::failedLaunchShowsTheUrlAndGoesOn_data() {
    QTest::addColumn<Launch>("launch");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("launches");
    QTest::addColumn<QString>("shownUrl");
    const QString url = QString::fromLatin1(rowPage(1, "example.com"));
    QTest::newRow("opener returns false") << Launch::ReturnsFalse << "example.com" << 1 << url;
    QTest::newRow("opener throws std::exception")
        << Launch::ThrowsStdException << "example.com" << 1 << url;
    QTest::newRow("opener throws something else")
        << Launch::ThrowsOther << "example.com" << 1 << url;
    QTest::newRow("control character") << Launch::Opens << "exam\tple.com" << 0
                                       << QString::fromLatin1(rowPage(1, "exam\tple.com"));
}

void LinksTest::failedLaunchShowsTheUrlAndGoesOn() {
    QFETCH(Launch, launch);
    QFETCH(QString, text);
    QFETCH(int, launches);
    QFETCH(QString, shownUrl);
    LinkWindow window;
    window.launch = launch;
    window.form.domainEdit->setText(text);

    window.click("baiduIndexedPages");

    QCOMPARE(int(window.opened.size()), launches);
    const QList<QMessageBox*> shown = notices();
    QCOMPARE(shown.size(), 1);
    QMessageBox* notice = shown.front();
    QCOMPARE(notice->text(), kOpenFailureText + '\n' + shownUrl);
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    QVERIFY(notice->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // The notice does not hold the window: no modal loop runs and the window takes input.
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(window.form.isVisible());

    QPointer<QMessageBox> closed = notice;
    notice->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());

    window.launch = Launch::Opens;
    window.form.domainEdit->setText("example.com");
    window.click("baiduIndexedPages");
    QCOMPARE(int(window.opened.size()), launches + 1);
    QCOMPARE(window.opened.back().toEncoded(), rowPage(1, "example.com"));
    QVERIFY(notices().isEmpty());
}

// A link's address with a user's password in it: the browser is given the whole address, the
// notice of a failed launch shows it without the password.
void LinksTest::aFailedLaunchsNoticeHoldsNoPassword() {
    engine::Settings settings = linkSettings();
    settings.urlUpgrade = "http://user:S3cret%40x@upgrade.test/new?v=2";
    LinkWindow window(settings);
    window.launch = Launch::ReturnsFalse;
    window.click("upgradeLink");
    QCOMPARE(int(window.opened.size()), 1);
    QCOMPARE(window.opened.front().password(), QStringLiteral("S3cret@x"));
    const QList<QMessageBox*> shown = notices();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.front()->text(),
             kOpenFailureText + QStringLiteral("\nhttp://user@upgrade.test/new?v=2"));
}

QTEST_MAIN(LinksTest)
#include "links_test.moc"
