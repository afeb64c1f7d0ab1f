// The domain box's two conveniences: the first mouse click removes the hint, and Enter runs one
// whole query before the key goes on to the box; and what a paste brings into it stays on one
// line.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "engine/query/query.h"
#include "engine/query/settings.h"
#include "tests/engine/support/local_server.h"
#include "window/controls/click_label.h"
#include "window/form/main_window.h"
#include "window/form/main_window_texts.h"

namespace {

const QString kHint = QString::fromUtf16(texts::kHint);

// Every page is a Baidu-style count: "相关网页42篇" in code page 936.
void answerWithACount(httplib::Server& server) {
    server.Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "\xcf\xe0\xb9\xd8\xcd\xf8\xd2\xb3"
            "42\xc6\xaa",
            "text/html");
    });
}

engine::Settings settingsFor(const test_support::LocalHttpServer& server) {
    const std::string host = server.host();
    engine::Settings settings;
    for (const engine::RoleHost& endpoint : engine::kRoleHosts)
        settings.*endpoint.host = host;
    settings.urlUpgrade = settings.urlBanner = server.url("/");
    return settings;
}

bool neverOpen(const QUrl&) {
    return false;
}

}  // namespace

class TextBoxBehaviourTest : public QObject {
    Q_OBJECT

  private slots:
    void hint_data();
    void hint();
    void enter_data();
    void enter();
    void pasteKeepsOneLine_data();
    void pasteKeepsOneLine();

  private:
    test_support::RequestLog requests_;
    test_support::LocalHttpServer server_{answerWithACount, &requests_};
};

// Each step is "click" (a left click into domainEdit), "drag out" (a left press in domainEdit
// released outside it), "tab" or "end" (that key to the focused control), "type:<text>" (keys typed
// into the focused control) or "paste:<text>" (text put into domainEdit at its cursor, as a paste
// does).
void TextBoxBehaviourTest::hint_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hintRemoved");

    QTest::newRow("no input") << QStringList{} << kHint << false;
    QTest::newRow("first click removes the hint") << QStringList{"click"} << QString() << true;
    QTest::newRow("a press released outside is no click")
        << QStringList{"drag out"} << kHint << false;
    QTest::newRow("Tab keeps the hint") << QStringList{"tab"} << kHint << false;
    QTest::newRow("Tab, then the first click") << QStringList{"tab", "click"} << QString() << true;
    QTest::newRow("domain typed after Tab survives the first click")
        << QStringList{"tab", "type:example.com", "click"} << QString("example.com") << true;
    QTest::newRow("text added to the hint survives the first click")
        << QStringList{"tab", "end", "type:x", "click"} << kHint + "x" << true;
    QTest::newRow("second click keeps the domain")
        << QStringList{"click", "type:example.com", "click"} << QString("example.com") << true;
    QTest::newRow("second click keeps even the hint text")
        << QStringList{"click", "paste:" + kHint, "click"} << kHint << true;
}

void TextBoxBehaviourTest::hint() {
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(bool, hintRemoved);

    MainWindow form(settingsFor(server_), engine::fetchKeptForRun(), neverOpen);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(!form.hintRemoved);
    QCOMPARE(form.domainEdit->text(), kHint);

    for (const QString& step : steps) {
        if (step == "click") {
            QTest::mouseClick(form.domainEdit, Qt::LeftButton);
        } else if (step == "drag out") {
            QTest::mousePress(form.domainEdit, Qt::LeftButton);
            QTest::mouseRelease(form.domainEdit, Qt::LeftButton, {},
                                QPoint(-8, form.domainEdit->height() / 2));
        } else if (step == "tab") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else if (step == "end") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        } else if (step.startsWith("type:")) {
            QTest::keyClicks(QApplication::focusWidget(), step.mid(int(qstrlen("type:"))));
        } else {
            form.domainEdit->insert(step.mid(int(qstrlen("paste:"))));
        }
    }
    QCOMPARE(form.domainEdit->text(), text);
    QCOMPARE(form.hintRemoved, hintRemoved);
    QCOMPARE(requests_.size(), std::size_t(0));
}

void TextBoxBehaviourTest::enter_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("requests");
    // The text the key event carries; empty: what the keyboard gives that key.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("edits");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 12 << QString()
                            << 0;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 12 << QString() << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0 << QString() << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 0 << QString() << 1;
    // Ctrl+M types a carriage return too, but it is not Enter.
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0
                            << QString("\r") << 0;
}

void TextBoxBehaviourTest::enter() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, requests);
    QFETCH(QString, text);
    QFETCH(int, edits);

    MainWindow form(settingsFor(server_), engine::fetchKeptForRun(), neverOpen);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.domainEdit->setFocus();
    form.domainEdit->setText("example.com");
    requests_.clear();

    // What the box sees when the key reaches it: by then the run must be over.
    int requestsWhenBoxGotKey = -1;
    QString countShownWhenBoxGotKey;
    QObject::connect(form.domainEdit, &QLineEdit::returnPressed, [&] {
        requestsWhenBoxGotKey = int(requests_.size());
        countShownWhenBoxGotKey = form.baiduIndexedPages->text();
    });
    QSignalSpy editSignals(form.domainEdit, &QLineEdit::textEdited);

    if (text.isEmpty()) {
        QTest::keyClick(form.domainEdit, Qt::Key(key), modifiers);
    } else {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(form.domainEdit, &press);
        QApplication::sendEvent(form.domainEdit, &release);
    }

    QCOMPARE(int(requests_.size()), requests);
    if (requests > 0) {
        QCOMPARE(requestsWhenBoxGotKey, requests);
        for (const std::string& target : requests_.entries())
            QVERIFY2(target.ends_with("example.com"), target.c_str());
        QCOMPARE(countShownWhenBoxGotKey, QString("42"));
        QCOMPARE(form.domainEdit->text(), QString("example.com"));
    } else {
        QCOMPARE(requestsWhenBoxGotKey, -1);
        QCOMPARE(int(editSignals.count()), edits);
        QCOMPARE(form.baiduIndexedPages->text(), QString());
    }
}

// `how`: "Ctrl+V" pastes the clipboard with the keys, "insert" inserts the text at the cursor as a
// drop or an input method does, "type" types it key by key.
void TextBoxBehaviourTest::pasteKeepsOneLine_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");  // 0: the cursor stands at selectionStart
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");

    QTest::newRow("line feed at the end") << "Ctrl+V"
                                          << "" << 0 << 0 << "example.com\n"
                                          << "example.com" << 11;
    QTest::newRow("CR LF and a second line") << "Ctrl+V"
                                             << "" << 0 << 0 << "example.com\r\nwww.other.com\r\n"
                                             << "example.com" << 11;
    QTest::newRow("tab inside") << "Ctrl+V"
                                << "" << 0 << 0 << "exam\tple.com"
                                << "example.com" << 11;
    QTest::newRow("other control characters")
        << "Ctrl+V"
        << "" << 0 << 0 << QString::fromUtf16(u"a\u0001b\u001bc\u007fd\u009fe") << "abcde" << 5;
    QTest::newRow("line separator") << "Ctrl+V"
                                    << "" << 0 << 0 << QString::fromUtf16(u"a\u2028b") << "a" << 1;
    QTest::newRow("paragraph separator")
        << "insert"
        << "" << 0 << 0 << QString::fromUtf16(u"a\u2029b") << "a" << 1;
    QTest::newRow("next line") << "insert"
                               << "" << 0 << 0 << QString::fromUtf16(u"a\u0085b") << "a" << 1;
    QTest::newRow("a line break first leaves the box as it was")
        << "Ctrl+V"
        << "keep" << 4 << 0 << "\nexample.com"
        << "keep" << 4;
    QTest::newRow("into the middle") << "Ctrl+V"
                                     << "abcd" << 2 << 0 << "X\nY"
                                     << "abXcd" << 3;
    QTest::newRow("over a selection") << "Ctrl+V"
                                      << "abcd" << 1 << 2 << "b\n"
                                      << "abd" << 2;
    QTest::newRow("the same as what follows the cursor") << "Ctrl+V"
                                                         << "ab" << 1 << 0 << "b\n"
                                                         << "abb" << 2;
    QTest::newRow("a dropped line") << "insert"
                                    << "ab" << 2 << 0 << "c.com\r\n"
                                    << "abc.com" << 7;
    QTest::newRow("one plain line is taken as it is") << "Ctrl+V"
                                                      << "ab" << 1 << 0 << "x y.com"
                                                      << "ax y.comb" << 8;
    // Nothing typed carries a control character; what the program put into the box stays.
    QTest::newRow("typing keeps the rest of the box") << "type"
                                                      << "a\tb" << 3 << 0 << "c"
                                                      << "a\tbc" << 4;
}

void TextBoxBehaviourTest::pasteKeepsOneLine() {
    QFETCH(QString, how);
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(int, cursor);

    MainWindow form(settingsFor(server_), engine::fetchKeptForRun(), neverOpen);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.domainEdit->setFocus();
    form.domainEdit->setText(before);
    if (selectionLength > 0)
        form.domainEdit->setSelection(selectionStart, selectionLength);
    else
        form.domainEdit->setCursorPosition(selectionStart);

    if (how == "Ctrl+V") {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(form.domainEdit, Qt::Key_V, Qt::ControlModifier);
    } else if (how == "insert") {
        form.domainEdit->insert(text);
    } else {
        QTest::keyClicks(form.domainEdit, text);
    }

    QCOMPARE(form.domainEdit->text(), after);
    QCOMPARE(form.domainEdit->cursorPosition(), cursor);
    // Undoing the paste cannot bring back what it left out.
    form.domainEdit->undo();
    if (how != "type") {
        const QString undone = form.domainEdit->text();
        QVERIFY2(!undone.contains(u'\n') && !undone.contains(u'\r') && !undone.contains(u'\t'),
                 qPrintable(undone));
    }
    QCOMPARE(requests_.size(), std::size_t(0));
}

QTEST_MAIN(TextBoxBehaviourTest)
#include "text_box_behaviour_test.moc"
