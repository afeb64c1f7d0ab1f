// Form1, the program's one window: a frameless, fixed-size skin with eighteen controls laid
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

class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(const engine::Settings& settings = engine::builtInSettings(),
                   engine::FetchFunction fetch = engine::fetchKeptForRun(),
                   BrowserOpener openBrowser = openInDesktopBrowser, QWidget* parent = nullptr);
    ~Form1() override;

    // The controls, named as the window's members always were; the object names are the same.
    QLineEdit* Text1 = nullptr;
    QueryButton* Command1 = nullptr;  // a QPushButton that can show it takes no presses
    ClickLabel* Label1 = nullptr;    // close mark "X"
    ClickLabel* Label2 = nullptr;    // upgrade link
    PictureBox* Picture1 = nullptr;  // banner
    ClickLabel* lb_res = nullptr;
    ClickLabel* lg_res = nullptr;
    ClickLabel* ly_res = nullptr;
    ClickLabel* ls_res = nullptr;
    ClickLabel* lso_res = nullptr;
    ClickLabel* lbf_res = nullptr;
    ClickLabel* lgf_res = nullptr;
    ClickLabel* lyf_res = nullptr;
    ClickLabel* lsf_res = nullptr;
    ClickLabel* lsof_res = nullptr;
    ClickLabel* lpr = nullptr;
    ClickLabel* lbalexa = nullptr;
    ClickLabel* bl_kz = nullptr;

    // The result label that shows `label`.
    ClickLabel* resultLabel(engine::Label label) const;

    // 0 until the first mouse click into Text1 has removed the hint text, then 1.
    int hintCleared = 0;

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
    // Load event: runs once, from the constructor.
    void Form1_Load();
    // The query run: fills the thirteen result labels for the domain in Text1.
    void Command1_Click();
    // A mouse click (left press and release) inside Text1.
    void Text1_Click();
    // A key press in Text1 that carries a character (13 for Return and keypad Enter), called
    // before the key goes on to the box.
    void Text1_KeyPress(int keyCode);
    void Label1_Click();
    void Label2_Click();
    void Picture1_Click();
    // A click on one of the five counts of indexed pages; `row` is the query table's row whose
    // count the label shows.
    void countLabel_Click(int row);
    void OpenSite(const std::string& sURL);

    void createControls();
    void wireEvents();
    // Names the window, Text1 and Picture1 after the painted texts that label them.
    void nameForScreenReaders();
    // Ends the program at once, also while a query run waits for the network: the run is
    // abandoned and input held for it is dropped.
    void endProgram();
    // True for a mouse event on the close mark, which goes through even while input is held.
    bool isCloseMarkInput(QWindow* window, const QEvent& event) const;
    // Writes one group of results into their labels, each empty one with the reason for it, and
    // paints them at once.
    void showResults(std::span<const engine::LabelValue> group);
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
    // (Command1, Enter in Text1) meanwhile is dropped.
    bool queryRunning_ = false;
    bool ending_ = false;
    window::SurfaceDrag surfaceDrag_;  // a left press on the surface moving the window
};
