// What the window shows while a query runs and after it, on a real screen (an X server under
// with-xvfb.sh, or Windows' own desktop): the busy pointer over the window but the close mark,
// the query button drawn as taking no presses while it keeps the focus and tells screen readers
// how far the run is, and the reason of each empty result as its tooltip and in its accessible
// description. With SITE_PRESENCE_SCREENSHOT_DIR set, the tooltip's screenshot is saved there
// (tooltip.png).
#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>
#include <thread>

#include "engine/query/failure_kinds.h"
#include "tests/window/support/fixture_site.h"
#include "tests/window/support/screen_pixels.h"
#include "window/controls/click_label.h"
#include "window/form/main_window.h"

using engine::FailureKind;
using engine::FetchFailure;
using engine::PageFailure;
using engine::Result;
using window_test::FixtureSite;
using namespace window_test;

namespace {

QString text(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The base description of every result label, as the window gives it before any run.
std::map<Result, QString> baseDescriptions(const MainWindow& form) {
    std::map<Result, QString> descriptions;
    for (int label = 0; label < engine::kResultCount; ++label)
        descriptions[Result(label)] = form.resultLabel(Result(label))->accessibleDescription();
    return descriptions;
}

}  // namespace

class RunFeedbackTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void duringARunThePointerIsBusyAndTheButtonTellsTheProgress();
    void emptyResultsCarryTheirReasonsUntilTheNextRun();
    void theReasonsTooltipIsReadableOnTheScreen();
    void aReasonIsShownAsTheWordsItHolds();
    void inputMethodTextDuringARunWaitsInOrderWithTheKeys();
    void aPageRankOfZeroSaysWhy();
    void aCountThatCannotBeReadShowsWhatWasCut();
    void eachRunMakesItsOwnFetch();

  private:
    std::unique_ptr<MainWindow> showForm(const engine::Settings& settings);
};

void RunFeedbackTest::initTestCase() {
    // The pointer and the tooltip on a real screen, not the offscreen platform's.
    QVERIFY2(QGuiApplication::platformName() == "xcb" ||
                 QGuiApplication::platformName() == "windows",
             qPrintable(QGuiApplication::platformName()));
}

std::unique_ptr<MainWindow> RunFeedbackTest::showForm(const engine::Settings& settings) {
    auto form = std::make_unique<MainWindow>(settings, engine::fetchKeptForRun(),
                                             [](const QUrl&) { return true; });
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    form->domainEdit->setText("example.com");
    return form;
}

void RunFeedbackTest::duringARunThePointerIsBusyAndTheButtonTellsTheProgress() {
    FixtureSite site(distinctResultValues());
    site.holdRow(3);
    const auto form = showForm(site.settings());
    const QCursor closeMarkPointer = form->closeMark->cursor();
    const QCursor linkPointer = form->upgradeLink->cursor();
    QCOMPARE(closeMarkPointer.shape(), Qt::BitmapCursor);  // the hand of link-cursor.ico

    // Seen on the window thread, between the run's steps, while row 3 is held.
    struct DuringRow3 {
        bool held = false;
        Qt::CursorShape window = Qt::ArrowCursor;
        std::map<QString, Qt::CursorShape> over;  // the pointer over each place
        bool closeMarkKeepsItsOwn = false;
        bool disabledLook = false;
        bool focusKept = false;
        bool enabled = false;
        QString description;
        QImage button;
    } during;
    std::thread watcher([&] {
        during.held = site.waitUntilHeld(std::chrono::seconds(15));
        if (during.held) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    during.window = form->windowHandle()->cursor().shape();
                    // The surface, a count, the text box, the upgrade link, the button.
                    for (const QPoint place : {QPoint(30, 90), QPoint(112, 124), QPoint(240, 52),
                                               QPoint(420, 16), QPoint(384, 52)}) {
                        QWidget* under = form->childAt(place);
                        const QWidget* shown = under ? under : form.get();
                        during.over[shown->objectName()] = shown->cursor().shape();
                    }
                    during.closeMarkKeepsItsOwn = form->closeMark->cursor() == closeMarkPointer;
                    during.disabledLook = form->queryButton->hasDisabledLook();
                    during.focusKept = form->focusWidget() == form->queryButton;
                    during.enabled = form->queryButton->isEnabled();
                    during.description = form->queryButton->accessibleDescription();
                    during.button = form->queryButton->grab().toImage();
                },
                Qt::BlockingQueuedConnection);
        }
        site.release();
    });
    form->queryButton->click();
    watcher.join();

    QVERIFY(during.held);
    QCOMPARE(during.window, Qt::BusyCursor);
    const std::map<QString, Qt::CursorShape> busyEverywhere{{"MainWindow", Qt::BusyCursor},
                                                            {"baiduIndexedPages", Qt::BusyCursor},
                                                            {"domainEdit", Qt::BusyCursor},
                                                            {"upgradeLink", Qt::BusyCursor},
                                                            {"queryButton", Qt::BusyCursor}};
    QCOMPARE(during.over, busyEverywhere);
    QVERIFY(during.closeMarkKeepsItsOwn);
    QVERIFY(during.disabledLook);
    QVERIFY(during.enabled);
    QVERIFY(during.focusKept);
    QCOMPARE(during.description, text(u"正在查询 3/12"));

    // Afterwards everything is as before the run (what screen readers are told of it is
    // x11_run_feedback_test's).
    QCOMPARE(form->windowHandle()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(form->domainEdit->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(form->upgradeLink->cursor() == linkPointer);
    QVERIFY(form->closeMark->cursor() == closeMarkPointer);
    QVERIFY(!form->queryButton->hasDisabledLook());
    // It looked otherwise during the run: drawn as the style draws a button without presses.
    const QImage buttonAfter = form->queryButton->grab().toImage();
    QVERIFY(!during.button.isNull());
    QVERIFY(during.button != buttonAfter);
    QCOMPARE(form->queryButton->accessibleDescription(), QString());
}

void RunFeedbackTest::emptyResultsCarryTheirReasonsUntilTheNextRun() {
    FixtureSite site(distinctResultValues());
    site.breakNextRequest(
        1, FixtureSite::Breakage::RedirectLoop);  // baiduIndexedPages and baiduSnapshotLine
    site.breakNextRequest(4, FixtureSite::Breakage::NoMarkers);  // sogouIndexedPages
    const auto form = showForm(site.settings());
    const std::map<Result, QString> base = baseDescriptions(*form);
    form->queryButton->click();

    const QString loop = text(engine::failureText(FetchFailure::RedirectLoop));
    const QString noMarker = text(engine::failureText(PageFailure::NoStartMarker));
    const QString reasonOfRow1 = form->baiduIndexedPages->reason();
    QVERIFY2(reasonOfRow1.startsWith(text(u"百度：") + loop), qPrintable(reasonOfRow1));
    QVERIFY2(form->sogouIndexedPages->reason().startsWith(text(u"搜狗：") + noMarker),
             qPrintable(form->sogouIndexedPages->reason()));
    // Both cuts of row 1's page carry its reason.
    QCOMPARE(form->baiduSnapshotLine->reason(), reasonOfRow1);
    for (const auto& [label, description] : base) {
        ClickLabel* shown = form->resultLabel(label);
        const bool empty = label == Result::BaiduIndexedPages ||
                           label == Result::BaiduSnapshotLine || label == Result::SogouIndexedPages;
        QCOMPARE(shown->text().isEmpty(), empty);
        if (empty) {
            QCOMPARE(shown->accessibleDescription(), description + QChar(u'。') + shown->reason());
        } else {
            QCOMPARE(shown->toolTip(), QString());
            QCOMPARE(shown->accessibleDescription(), description);
        }
    }

    // The next run clears every reason as it starts, before any group is shown; a good run
    // leaves none.
    site.holdRow(2);
    QString tipDuringNextRun = QStringLiteral("not seen");
    std::thread watcher([&] {
        if (site.waitUntilHeld(std::chrono::seconds(15)))
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    tipDuringNextRun.clear();
                    for (const auto& entry : base)
                        tipDuringNextRun += form->resultLabel(entry.first)->toolTip();
                },
                Qt::BlockingQueuedConnection);
        site.release();
    });
    form->queryButton->click();
    watcher.join();
    QCOMPARE(tipDuringNextRun, QString());
    for (const auto& [label, description] : base) {
        QVERIFY(!form->resultLabel(label)->text().isEmpty());
        QCOMPARE(form->resultLabel(label)->toolTip(), QString());
        QCOMPARE(form->resultLabel(label)->accessibleDescription(), description);
    }
}

// Text from an input method (Chinese typed with an IME) goes to the focus object, not through the
// window as keys do: during a run it waits all the same, and comes after the keys typed before it.
void RunFeedbackTest::inputMethodTextDuringARunWaitsInOrderWithTheKeys() {
    FixtureSite site(distinctResultValues());
    site.holdRow(2);
    const auto form = showForm(site.settings());
    form->domainEdit->setFocus();
    QString duringRun;
    bool held = false;
    std::thread watcher([&] {
        held = site.waitUntilHeld(std::chrono::seconds(15));
        if (held) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QTest::keyClick(form->windowHandle(), Qt::Key_A);
                    // As the platform's input context hands on a committed text.
                    QInputMethodEvent commit;
                    commit.setCommitString(text(u"中文"));
                    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
                    QTest::keyClick(form->windowHandle(), Qt::Key_B);
                    duringRun = form->domainEdit->text();
                },
                Qt::BlockingQueuedConnection);
        }
        site.release();
    });
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);  // Enter in domainEdit starts the run
    watcher.join();

    QVERIFY(held);
    QCOMPARE(duringRun, QString("example.com"));
    QTRY_COMPARE(form->domainEdit->text(), QString("example.coma") + text(u"中文") + QString("b"));
}

// Words from elsewhere that look like markup show as written, never as bold text or a link.
void RunFeedbackTest::aReasonIsShownAsTheWordsItHolds() {
#ifdef Q_OS_WIN
    QSKIP("under Wine no tooltip comes up for a pointer that the test moves onto the label");
#endif
    FixtureSite site(distinctResultValues());
    const auto form = showForm(site.settings());
    const QString reason = text(u"搜狗：<b>加粗</b> <a href=\"x\">链接</a> &amp;  两个空格\t");
    form->sogouIndexedPages->setReason(reason);
    QCursor::setPos(form->mapToGlobal(QPoint(-20, -20)));  // off the window, then onto the label
    QTest::qWait(100);
    QCursor::setPos(form->sogouIndexedPages->mapToGlobal(form->sogouIndexedPages->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    QCOMPARE(shown.toPlainText(), reason);
    QVERIFY(Qt::mightBeRichText(QToolTip::text()));  // never left to Qt's guess
    QToolTip::hideText();
}

void RunFeedbackTest::theReasonsTooltipIsReadableOnTheScreen() {
#ifdef Q_OS_WIN
    QSKIP("Wine shows Qt's tooltip window half transparent, its text grey over what lies below");
#endif
    FixtureSite site(distinctResultValues());
    site.breakNextRequest(4, FixtureSite::Breakage::NoMarkers);  // sogouIndexedPages
    const auto form = showForm(site.settings());
    form->queryButton->click();
    QVERIFY(!form->sogouIndexedPages->toolTip().isEmpty());

    // The tooltip as a person sees it, over the empty Sogou count.
    QCursor::setPos(form->sogouIndexedPages->mapToGlobal(form->sogouIndexedPages->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), form->sogouIndexedPages->toolTip());
    QTest::qWait(300);  // its fade-in done
    const QImage screen = grabScreen();
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    QVERIFY(tip);
    const QRect tipBox = tip->frameGeometry();
    const QRect shot = form->frameGeometry().united(tipBox).adjusted(-8, -8, 8, 8) &
                       QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size());
    const qreal ratio = screen.devicePixelRatio();
    saveForALook(screen.copy(deviceBox(shot, ratio)), "tooltip.png");
    // Readable: dark text on a light tip or light on a dark one, clearly apart.
    const int contrast = contrastIn(screen, deviceBox(tipBox.adjusted(2, 2, -2, -2), ratio));
    QVERIFY2(contrast > 100, qPrintable(QString("the tooltip's contrast is %1").arg(contrast)));
    QCursor::setPos(form->mapToGlobal(QPoint(30, 90)));
}

void RunFeedbackTest::aPageRankOfZeroSaysWhy() {
    std::map<Result, std::u16string> values = distinctResultValues();
    values[Result::PageRank] = std::u16string(engine::kNoPageRankMessage);
    FixtureSite site(values);
    const auto form = showForm(site.settings());
    form->queryButton->click();
    QCOMPARE(form->pageRank->text(), QString("0"));
    QVERIFY2(form->pageRank->reason().startsWith(
                 text(u"站长工具：") + text(engine::failureText(PageFailure::NoPageRank))),
             qPrintable(form->pageRank->reason()));
    QCOMPARE(form->alexaRank->toolTip(), QString());
}

// A piece of markup where a count should stand leaves the label empty; its tooltip and its
// accessible description say why and quote the piece's words, never its tags.
void RunFeedbackTest::aCountThatCannotBeReadShowsWhatWasCut() {
    std::map<Result, std::u16string> values = distinctResultValues();
    values[Result::SogouIndexedPages] = u"<em class=\"n\">许多</em>";
    FixtureSite site(values);
    const auto form = showForm(site.settings());
    const std::map<Result, QString> base = baseDescriptions(*form);
    form->queryButton->click();
    QCOMPARE(form->sogouIndexedPages->text(), QString());
    const QString reason = form->sogouIndexedPages->reason();
    QVERIFY2(reason.startsWith(text(u"搜狗：") +
                               text(engine::failureText(PageFailure::CountUnreadable))),
             qPrintable(reason));
    QVERIFY2(reason.endsWith(text(u"“许多”）")), qPrintable(reason));
    QVERIFY(!reason.contains(QChar(u'<')));
    QVERIFY(!form->sogouIndexedPages->toolTip().isEmpty());
    QCOMPARE(form->sogouIndexedPages->accessibleDescription(),
             base.at(Result::SogouIndexedPages) + QChar(u'。') + reason);
    QCOMPARE(form->sogouBacklinks->toolTip(), QString());
}

// A fetch made for each run (as the system's proxies are asked ahead for the run's URLs) is made
// by the window's run too, once per press, and makes that run's fetches.
void RunFeedbackTest::eachRunMakesItsOwnFetch() {
    FixtureSite site(distinctResultValues());
    std::vector<std::size_t> urlsOfEachRun;
    int fetchedByTheRunsOwn = 0;
    const auto fetch = engine::FetchFunction::perRun([&](const std::vector<std::string>& urls) {
        urlsOfEachRun.push_back(urls.size());
        return engine::FetchFunction([&](const std::string& url, std::stop_token stop) {
            ++fetchedByTheRunsOwn;
            return engine::fetchPage(url, {}, std::move(stop));
        });
    });
    auto form =
        std::make_unique<MainWindow>(site.settings(), fetch, [](const QUrl&) { return true; });
    form->show();
    form->domainEdit->setText("example.com");
    form->queryButton->click();
    form->queryButton->click();
    QCOMPARE(urlsOfEachRun, (std::vector<std::size_t>{12, 12}));
    QCOMPARE(fetchedByTheRunsOwn, 2 * engine::kRowCount);
    QCOMPARE(form->pageRank->text(), text(distinctResultValues().at(Result::PageRank)));
}

QTEST_MAIN(RunFeedbackTest)
#include "run_feedback_test.moc"
