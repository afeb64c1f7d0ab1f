#include "window/form/main_window.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <span>
#include <stop_token>
#include <utility>
#include <vector>

#include "window/controls/accessible_controls.h"
#include "window/pictures/artwork.h"
#include "window/run/busy_pointer.h"
#include "window/controls/click_label.h"
#include "window/controls/click_tracker.h"
#include "window/form/main_window_texts.h"
#include "window/run/held_input_run.h"
#include "window/controls/one_line_edits.h"
#include "window/controls/picture_box.h"
#include "window/controls/query_button.h"
#include "window/platform/task_bar.h"
#include "window/platform/window_type.h"

bool openInDesktopBrowser(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

MainWindow::MainWindow(const engine::Settings& settings, engine::FetchFunction fetch,
                       BrowserOpener openBrowser, QWidget* parent)
    : QWidget(parent, mainWindowType() | Qt::FramelessWindowHint),
      settings_(settings),
      fetch_(std::move(fetch)),
      openBrowser_(std::move(openBrowser)) {
    // Before anything that tells the accessibility of a change (the title, from Qt 6.8 on): the
    // first question makes the window's interface, kept for the window's life.
    installAccessibleControls();
    setObjectName("MainWindow");
    setWindowTitle(QString());
    setFixedSize(499, 242);
    createControls();
    wireEvents();
    nameForScreenReaders();
    // A normal window (the window manager gives it the focus as to any other), but with no task
    // bar button.
    keepOffTaskBar(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::wireEvents() {
    connect(queryButton, &QPushButton::clicked, this, &MainWindow::queryDomain);
    connect(closeMark->clicks(), &ClickTracker::clicked, this, &MainWindow::closeAndEnd);
    connect(upgradeLink->clicks(), &ClickTracker::clicked, this, &MainWindow::openUpgradePage);
    connect(banner->clicks(), &ClickTracker::clicked, this, &MainWindow::openBannerPage);
    // Each count of indexed pages opens the page of the row its count is cut from.
    for (int row = 1; row <= engine::kRowCount; ++row) {
        const engine::QueryRow& query = engine::queryRow(row);
        if (query.group == engine::Group::IndexedPages)
            connect(resultLabel(query.result)->clicks(), &ClickTracker::clicked, this,
                    [this, row] { openCountPage(row); });
    }
    // domainEdit's clicks and key presses are seen on their way to the box, not taken from it.
    connect(new ClickTracker(domainEdit, ClickTracker::MouseEvents::PassedOn),
            &ClickTracker::clicked, this, &MainWindow::removeHintOnFirstClick);
    domainEdit->installEventFilter(this);
    keepEditsOnOneLine(domainEdit);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != domainEdit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Return and keypad Enter start a query run, before the key goes on to the box. Only these
    // keys: Ctrl+M also types a carriage return, and it must not start one.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        queryDomain();
    return false;
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0,
                       artworkPixmap(QStringLiteral("window-background.jpg"), devicePixelRatioF()));
}

// What the window shows of a run as it goes, handed to the window's thread: each row as its fetch
// starts, each group of results as it comes. A stopped run waits for the window no longer.
class MainWindow::RunFeedback final : public engine::RunObserver {
  public:
    RunFeedback(MainWindow* form, std::stop_token stop) : form_(form), stop_(std::move(stop)) {}

    void rowFetching(int row) override {
        runOnThreadOf(form_, [form = form_, row] { form->showProgress(row); }, stop_);
    }
    void groupDone(std::span<const engine::ResultValue> group) override {
        runOnThreadOf(
            form_,
            [form = form_, values = std::vector<engine::ResultValue>(group.begin(), group.end())] {
                form->showResults(values);
            },
            stop_);
    }

  private:
    MainWindow* form_;
    std::stop_token stop_;
};

void MainWindow::queryDomain() {
    // A press of queryButton or of Enter made during a run reaches here only after the run, with
    // the input held back during it: it is dropped, not run in turn.
    if (queryRunning_ || ending_)
        return;
    queryRunning_ = true;
    const std::u16string domain = domainEdit->text().toStdU16String();
    // The close mark acts at once during a run, so it keeps its own pointer.
    const BusyPointer busy(this, {closeMark});
    showRunStarting();
    InputHold heldInput(
        [this](QWindow* window, const QEvent& event) { return isCloseMarkInput(window, event); });
    const bool finished = runBeside([&](std::stop_token stop) {
        RunFeedback feedback(this, stop);
        engine::runQuery(domain, settings_, feedback, fetch_, stop);
    });
    if (finished && !ending_) {
        heldInput.release();
        showRunEnded();
    }
    queryRunning_ = false;
}

void MainWindow::showRunStarting() {
    for (int label = 0; label < engine::kResultCount; ++label)
        resultLabel(static_cast<engine::Result>(label))->setReason(QString());
    queryButton->setDisabledLook(true);
}

void MainWindow::showProgress(int row) {
    queryButton->setAccessibleDescription(
        QString::fromUtf16(texts::kRunProgress).arg(row).arg(engine::kRowCount));
}

void MainWindow::showRunEnded() {
    queryButton->setDisabledLook(false);
    // Screen readers are told of the change, as of each step's (Qt sends the event): the button
    // is back as it was before the run.
    queryButton->setAccessibleDescription(QString());
}

void MainWindow::showResults(std::span<const engine::ResultValue> group) {
    for (const engine::ResultValue& value : group) {
        ClickLabel* label = resultLabel(value.result);
        label->setResultText(QString::fromStdU16String(value.text));
        label->setReason(value.reason ? QString::fromStdU16String(engine::describe(*value.reason))
                                      : QString());
    }
    // Painted now, so the group shows while the next fetches go on.
    for (const engine::ResultValue& value : group)
        resultLabel(value.result)->repaint();
}
