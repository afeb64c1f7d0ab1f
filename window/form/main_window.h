// MainWindow, the program's one window: a frameless, fixed-size skin with eighteen controls laid
// over a painted background, and the handlers of their events.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <span>
#include <string>

#include "engine/query/query.h"
#include "engine/query/settings.h"
#include "window/controls/query_button.h"
#include "window/moving/surface_drag.h"

class QLineEdit;
class QWindow;
class ClickLabel;
class PictureBox;

// Opens a URL in a browser window; false when no browser could be started.
using BrowserOpener = std::function<bool(const QUrl&)>;

// The real opener: the desktop's default browser.
bool openInDesktopBrowser(const QUrl& url);

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindow(const engine::Settings& settings = engine::builtInSettings(),
                        engine::FetchFunction fetch = engine::fetchKeptForRun(),
                        BrowserOpener openBrowser = openInDesktopBrowser,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The controls; each one's object name is its member's name.
    QLineEdit* domainEdit = nullptr;
    QueryButton* queryButton = nullptr;  // a QPushButton that can show it takes no presses
    ClickLabel* closeMark = nullptr;
    ClickLabel* upgradeLink = nullptr;
    PictureBox* banner = nullptr;
    ClickLabel* baiduIndexedPages = nullptr;
    ClickLabel* googleIndexedPages = nullptr;
    ClickLabel* yahooIndexedPages = nullptr;
    ClickLabel* sogouIndexedPages = nullptr;
    ClickLabel* sosoIndexedPages = nullptr;
    ClickLabel* baiduBacklinks = nullptr;
    ClickLabel* googleBacklinks = nullptr;
    ClickLabel* yahooBacklinks = nullptr;
    ClickLabel* sogouBacklinks = nullptr;
    ClickLabel* sosoBacklinks = nullptr;
    ClickLabel* pageRank = nullptr;
    ClickLabel* alexaRank = nullptr;
    ClickLabel* baiduSnapshotLine = nullptr;

    // The result label that shows `label`.
    ClickLabel* resultLabel(engine::Result result) const;

    // Whether the first mouse click into domainEdit has come: it removes the hint text, if the
    // box still holds it, and later clicks leave the text alone.
    bool hintRemoved = false;

  protected:
    // Presses on the window's own surface, where no control lies.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window, by the close mark or by the window manager, ends the program.
    void closeEvent(QCloseEvent* event) override;

  private:
    class RunFeedback;  // what a run tells the window as it goes

    // The handlers of the controls' events. The controls run them when they are worked, by the
    // mouse, the keyboard or a screen reader's press action; nothing outside the window calls
    // them.
    //
    // The query run: fills the thirteen result labels for the domain in domainEdit.
    void queryDomain();
    // A mouse click (left press and release) inside domainEdit.
    void removeHintOnFirstClick();
    void closeAndEnd();
    void openUpgradePage();
    void openBannerPage();
    // A click on one of the five counts of indexed pages; `row` is the query table's row whose
    // count the label shows.
    void openCountPage(int row);
    void openPage(const std::string& address);

    void createControls();
    void wireEvents();
    // Names the window, domainEdit and banner after the painted texts that label them.
    void nameForScreenReaders();
    // Ends the program at once, also while a query run waits for the network: the run is
    // abandoned and input held for it is dropped.
    void endProgram();
    // True for a mouse event on the close mark, which goes through even while input is held.
    bool isCloseMarkInput(QWindow* window, const QEvent& event) const;
    // Writes one group of results into their labels, each empty one with the reason for it, and
    // paints them at once.
    void showResults(std::span<const engine::ResultValue> group);
    // Tells screen readers how far the run is: row `row` of the twelve is being fetched.
    void showProgress(int row);
    // What the window shows while a run goes on and takes away at its end: the query button takes
    // no presses and says how far the run is, the pointer is busy, the last run's reasons go.
    void showRunStarting();
    void showRunEnded();
    // Puts the window back onto the screen under `pointer` (global) when a tenth or more of it
    // lies outside that screen.
    void snapOntoScreen(QPoint pointer);

    engine::Settings settings_;
    engine::FetchFunction fetch_;
    BrowserOpener openBrowser_;
    // From the start of a run until the input held during it has been handed on; a run start
    // (queryButton, Enter in domainEdit) meanwhile is dropped.
    bool queryRunning_ = false;
    bool ending_ = false;
    window::SurfaceDrag surfaceDrag_;  // a left press on the surface moving the window
};
