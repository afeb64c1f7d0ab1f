// MainWindow's layout on the offscreen platform: the eighteen controls with their kinds, places,
// texts, fonts and colours, the window's frame and size, tab order, focus, stacking and which
// control takes a press.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <limits>

#include "window/controls/click_label.h"
#include "window/form/main_window.h"
#include "window/controls/picture_box.h"

namespace {

const QString kHint = QString::fromUtf16(u"\u4e0d\u8981\u8f93\u5165http://");
const QStringList kSongFamilies{"SimSun",         "NSimSun",           "AR PL UMing CN",
                                "AR PL UMing TW", "Noto Serif CJK SC", "Microsoft YaHei"};
const QStringList kArialFamilies{"Arial", "Liberation Sans", "DejaVu Sans"};

// Counts the mouse presses that MainWindow itself receives.
class PressCounter : public QObject {
  public:
    int presses = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// The bounding box of what `label` draws over its background; empty when it draws nothing.
QRect inkBounds(QLabel* label) {
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = label->palette().color(QPalette::Window).rgb();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace

class MainWindowLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // Nothing here fetches or opens a page: fetches fail, opened URLs are only noted.
        form = std::make_unique<MainWindow>(
            engine::builtInSettings(),
            [](const std::string& url, std::stop_token) -> std::u16string {
                throw engine::FetchError(url);
            },
            [this](const QUrl& url) {
                openedUrls << url;
                return true;
            });
    }
    void cleanup() { form.reset(); }

    void windowIsFramelessFixedAndUntitled();
    void controls_data();
    void controls();
    void labelsShowPlainTextOnly_data();
    void labelsShowPlainTextOnly();
    void resultLabelsWrapAndClipAtTheirBox();
    void resultLabelsDescribeWhatTheyShow();
    void fixedTextsRenderInTheSongFace();
    void textBoxAndButtonSettings();
    void makingTheWindowLeavesTheApplicationFontAsItWas();
    void bannerIsShownUnscaledAndClipped();
    void linkCursorCoversCloseMarkAndUpgradeLink();
    void stackingOrderPutsBannerOnTop();
    void sharedPixelsBelongToTheUpperControl_data();
    void sharedPixelsBelongToTheUpperControl();
    void pressesOnControlsDoNotReachTheWindow_data();
    void pressesOnControlsDoNotReachTheWindow();
    void focusStartsOnQueryButtonAndTabCycles();

  private:
    QWidget* control(const char* name) const {
        return form->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<MainWindow> form;
    QList<QUrl> openedUrls;
};

void MainWindowLayoutTest::windowIsFramelessFixedAndUntitled() {
    QCOMPARE(form->objectName(), QString("MainWindow"));
    QVERIFY(form->isWindow());
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A top-level window of its own that ends the program when closed: a normal window under
    // X11 (its task bar button is taken away, see the screen test), an ownerless dialog on
    // Windows; never a tool window or a popup, which are shown without the focus.
    QVERIFY(form->windowType() == Qt::Window || form->windowType() == Qt::Dialog);
    QVERIFY(form->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(form->windowTitle().isEmpty());
    QCOMPARE(form->size(), QSize(499, 242));
    QCOMPARE(form->minimumSize(), QSize(499, 242));
    QCOMPARE(form->maximumSize(), QSize(499, 242));
    // The application icon's whole drawn set, as the icon theme has it.
    QList<QSize> iconSizes = form->windowIcon().availableSizes();
    std::sort(iconSizes.begin(), iconSizes.end(),
              [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> drawnSizes{{16, 16}, {22, 22}, {24, 24},   {32, 32},
                                  {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    QCOMPARE(iconSizes, drawnSizes);
    QCOMPARE(form->font().families(), kSongFamilies);
    QCOMPARE(form->font().pointSizeF(), 9.0);
    QCOMPARE(form->children().size(), 18);
}

void MainWindowLayoutTest::controls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("ink");  // invalid: the toolkit's own colours
    QTest::addColumn<int>("alignment");

    const QColor blue(0, 0, 255), red(255, 0, 0), none;
    const int centred = Qt::AlignHCenter | Qt::AlignTop, left = Qt::AlignLeft | Qt::AlignTop;
    const QString label = "ClickLabel";
    const QStringList& song = kSongFamilies;
    struct Row {
        const char* name;
        QString kind;
        QRect box;
        QString text;
        QStringList families;
        qreal points;
        bool bold;
        QColor ink;
        int alignment;
    };
    const Row rows[] = {
        {"domainEdit", "QLineEdit", {144, 40, 201, 25}, kHint, song, 9, false, none, 0},
        {"queryButton",
         "QPushButton",
         {360, 40, 49, 25},
         QString::fromUtf16(u"\u67e5\u8be2"),
         song,
         9,
         false,
         none,
         0},
        {"upgradeLink",
         label,
         {397, 9, 55, 17},
         QString::fromUtf16(u"\u70b9\u51fb\u5347\u7ea7"),
         song,
         9,
         true,
         QColor(0, 64, 64),
         left},
        {"closeMark", label, {476, 8, 9, 16}, "X", kArialFamilies, 9.75, false, Qt::white, centred},
        {"banner", "PictureBox", {0, 200, 497, 41}, "", song, 9, false, none, 0},
        {"baiduIndexedPages", label, {80, 112, 65, 25}, "", song, 9, false, blue, centred},
        {"googleIndexedPages", label, {152, 112, 65, 25}, "", song, 9, false, blue, centred},
        {"yahooIndexedPages", label, {216, 112, 65, 25}, "", song, 9, false, blue, centred},
        {"sogouIndexedPages", label, {288, 112, 65, 25}, "", song, 9, false, blue, centred},
        {"sosoIndexedPages", label, {360, 112, 65, 25}, "", song, 9, false, blue, centred},
        {"baiduBacklinks", label, {80, 144, 65, 25}, "", song, 9, false, red, centred},
        {"googleBacklinks", label, {152, 144, 65, 25}, "", song, 9, false, red, centred},
        {"yahooBacklinks", label, {216, 144, 65, 25}, "", song, 9, false, red, centred},
        {"sogouBacklinks", label, {288, 144, 65, 25}, "", song, 9, false, red, centred},
        {"sosoBacklinks", label, {360, 144, 65, 25}, "", song, 9, false, red, centred},
        {"pageRank", label, {72, 181, 89, 14}, "", song, 10.5, false, red, centred},
        // The labels of the default colour draw black, the standard scheme's text colour.
        {"alexaRank", label, {208, 181, 71, 13}, "", song, 10.5, false, Qt::black, centred},
        {"baiduSnapshotLine", label, {360, 184, 129, 17}, "", song, 9, false, Qt::black, left},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.kind << row.box << row.text << row.families << row.points
                                << row.bold << row.ink << row.alignment;
}

void MainWindowLayoutTest::controls() {
    QFETCH(QString, kind);
    QFETCH(QRect, box);
    QFETCH(QString, text);
    QFETCH(QStringList, families);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    QFETCH(QColor, ink);
    QFETCH(int, alignment);

    QWidget* widget = control(QTest::currentDataTag());
    QVERIFY(widget);
    // A kind of the window's own is made on the toolkit's: the query button is a push button.
    QVERIFY(widget->inherits(kind.toLatin1().constData()));
    QCOMPARE(widget->geometry(), box);
    QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->font().families(), families);
    QCOMPARE(widget->font().pointSizeF(), points);
    QCOMPARE(widget->font().bold(), bold);
    QVERIFY(!widget->font().italic() && !widget->font().underline() && !widget->font().strikeOut());

    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->palette().color(label->foregroundRole()), ink);
        QCOMPARE(int(label->alignment()), alignment);
        QVERIFY(!label->autoFillBackground());
    }
    // The controls of the toolkit keep their standard look.
    if (!qobject_cast<QLabel*>(widget))
        QVERIFY(!ink.isValid());
}

void MainWindowLayoutTest::labelsShowPlainTextOnly_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"closeMark", "upgradeLink", "baiduIndexedPages", "googleIndexedPages",
          "yahooIndexedPages", "sogouIndexedPages", "sosoIndexedPages", "baiduBacklinks",
          "googleBacklinks", "yahooBacklinks", "sogouBacklinks", "sosoBacklinks", "pageRank",
          "alexaRank", "baiduSnapshotLine"})
        QTest::newRow(name) << QString(name);
}

void MainWindowLayoutTest::labelsShowPlainTextOnly() {
    QFETCH(QString, name);
    auto* label = form->findChild<ClickLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
    QVERIFY(!label->openExternalLinks());
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);

    // Markup drawn as what it is: the tag characters take room, as they would in any text.
    const QString markup = "<b>1</b>";
    label->resize(400, 40);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(markup);
    const QRect ink = inkBounds(label);
    QVERIFY(ink.isValid());
    QVERIFY2(ink.width() >= label->fontMetrics().horizontalAdvance(markup) - 3,
             qPrintable(QString("ink %1 px wide").arg(ink.width())));
}

void MainWindowLayoutTest::resultLabelsWrapAndClipAtTheirBox() {
    // Words break onto further lines at spaces; what does not fit stays inside the box.
    ClickLabel* label = form->baiduIndexedPages;
    const int line = label->fontMetrics().lineSpacing();
    label->setResultText("12 34 56 78 90 12 34 56 78 90 12 34 56 78 90");
    QCOMPARE(label->grab().size(), QSize(65, 25));
    QRect ink = inkBounds(label);
    QVERIFY(ink.isValid());
    QVERIFY2(ink.bottom() > line, "the text did not break into lines");
    QVERIFY(ink.top() < 4);  // drawn from the top of the box

    // Without spaces the text stays on one line, cut off at both sides of the centred box.
    label->setResultText("www.example.com/a-long-path/of/a/page");
    ink = inkBounds(label);
    QVERIFY(ink.bottom() < line);
    QCOMPARE(ink.left(), 0);
    QCOMPARE(ink.right(), 64);
}

void MainWindowLayoutTest::resultLabelsDescribeWhatTheyShow() {
    struct Row {
        ClickLabel* label;
        const char16_t* description;
    };
    const Row rows[] = {
        {form->baiduIndexedPages, u"\u767e\u5ea6\u6536\u5f55\u6570"},
        {form->googleIndexedPages, u"\u8c37\u6b4c\u6536\u5f55\u6570"},
        {form->yahooIndexedPages, u"\u96c5\u864e\u6536\u5f55\u6570"},
        {form->sogouIndexedPages, u"\u641c\u72d7\u6536\u5f55\u6570"},
        {form->sosoIndexedPages, u"\u641c\u641c\u6536\u5f55\u6570"},
        {form->baiduBacklinks, u"\u767e\u5ea6\u53cd\u94fe\u6570"},
        {form->googleBacklinks, u"\u8c37\u6b4c\u53cd\u94fe\u6570"},
        {form->yahooBacklinks, u"\u96c5\u864e\u53cd\u94fe\u6570"},
        {form->sogouBacklinks, u"\u641c\u72d7\u53cd\u94fe\u6570"},
        {form->sosoBacklinks, u"\u641c\u641c\u53cd\u94fe\u6570"},
        {form->pageRank, u"PR\u503c"},
        {form->alexaRank, u"Alexa\u6392\u540d"},
        {form->baiduSnapshotLine, u"\u767e\u5ea6\u5feb\u7167"},
    };
    for (const Row& row : rows) {
        QCOMPARE(row.label->accessibleDescription(), QString::fromUtf16(row.description));
        row.label->setResultText("1,234");
        QCOMPARE(row.label->accessibleName(), QString("1,234"));
        row.label->setResultText("");
        QCOMPARE(row.label->accessibleName(), QString());
    }
}

void MainWindowLayoutTest::fixedTextsRenderInTheSongFace() {
    // The Song face list must reach a face that holds the window's Chinese characters.
    const QFontMetrics metrics(form->font());
    for (QChar character : kHint + QString::fromUtf16(u"\u67e5\u8be2\u70b9\u51fb\u5347\u7ea7"))
        QVERIFY2(metrics.inFont(character), qPrintable(QString(character)));
    QVERIFY2(QFontInfo(form->font()).family().contains("Ming") ||
                 kSongFamilies.contains(QFontInfo(form->font()).family()),
             qPrintable(QFontInfo(form->font()).family()));
    // 9 points at 96 dots per inch: 12 pixels.
    QCOMPARE(QFontInfo(form->font()).pixelSize(), 12);
}

void MainWindowLayoutTest::textBoxAndButtonSettings() {
    QCOMPARE(form->domainEdit->maxLength(), std::numeric_limits<int>::max());
    QVERIFY(form->domainEdit->placeholderText().isEmpty());
    QVERIFY(form->domainEdit->hasFrame());
    const QString longDomain(40000, 'a');
    form->domainEdit->setText(longDomain);
    QCOMPARE(form->domainEdit->text(), longDomain);
    QVERIFY(!form->queryButton->isDefault());
    QVERIFY(!form->queryButton->autoDefault());
    QVERIFY(!form->hintRemoved);
}

void MainWindowLayoutTest::makingTheWindowLeavesTheApplicationFontAsItWas() {
    // Windows of their own, such as the notice of a failed launch or the text box's context
    // menu, keep the application's font.
    const QFont before = QApplication::font();
    QVERIFY(before != form->font());
    const MainWindow another;
    QCOMPARE(QApplication::font(), before);
    QCOMPARE(QApplication::font().families(), before.families());
    QCOMPARE(another.domainEdit->font(), another.font());
}

void MainWindowLayoutTest::bannerIsShownUnscaledAndClipped() {
    const QImage banner(":/artwork/banner.gif");
    QCOMPARE(banner.size(), QSize(500, 43));
    const QImage shown = form->banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(497, 41));
    QCOMPARE(shown, banner.copy(0, 0, 497, 41).convertToFormat(QImage::Format_RGB32));
}

void MainWindowLayoutTest::linkCursorCoversCloseMarkAndUpgradeLink() {
    for (QWidget* link :
         {static_cast<QWidget*>(form->closeMark), static_cast<QWidget*>(form->upgradeLink)}) {
        const QCursor cursor = link->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(12, 8));
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
        // The fingertip is drawn at the hot spot: an opaque outline pixel.
        QCOMPARE(qAlpha(cursor.pixmap().toImage().pixel(12, 8)), 255);
    }
    for (QWidget* other :
         {static_cast<QWidget*>(form->baiduIndexedPages),
          static_cast<QWidget*>(form->baiduSnapshotLine), static_cast<QWidget*>(form->banner),
          static_cast<QWidget*>(form->queryButton), static_cast<QWidget*>(form.get())})
        QCOMPARE(other->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(form->domainEdit->cursor().shape(), Qt::IBeamCursor);
}

void MainWindowLayoutTest::stackingOrderPutsBannerOnTop() {
    QStringList bottomFirst;
    for (QObject* child : form->children())
        bottomFirst << child->objectName();
    const QStringList expected{"baiduIndexedPages", "googleIndexedPages", "yahooIndexedPages",
                               "sogouIndexedPages", "sosoIndexedPages",   "baiduBacklinks",
                               "googleBacklinks",   "yahooBacklinks",     "sogouBacklinks",
                               "sosoBacklinks",     "pageRank",           "alexaRank",
                               "baiduSnapshotLine", "closeMark",          "upgradeLink",
                               "queryButton",       "domainEdit",         "banner"};
    QCOMPARE(bottomFirst, expected);
}

void MainWindowLayoutTest::sharedPixelsBelongToTheUpperControl_data() {
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("owner");
    QTest::newRow("column shared by googleIndexedPages and yahooIndexedPages")
        << QPoint(216, 120) << "yahooIndexedPages";
    QTest::newRow("column shared by googleBacklinks and yahooBacklinks")
        << QPoint(216, 150) << "yahooBacklinks";
    QTest::newRow("row shared by baiduSnapshotLine and banner") << QPoint(400, 200) << "banner";
    QTest::newRow("left of the shared column") << QPoint(215, 120) << "googleIndexedPages";
    QTest::newRow("above the shared row") << QPoint(400, 199) << "baiduSnapshotLine";
    QTest::newRow("grid header row") << QPoint(110, 90) << "";
    QTest::newRow("row header") << QPoint(40, 120) << "";
}

void MainWindowLayoutTest::sharedPixelsBelongToTheUpperControl() {
    QFETCH(QPoint, pixel);
    QFETCH(QString, owner);
    QWidget* child = form->childAt(pixel);
    QCOMPARE(child ? child->objectName() : QString(), owner);
}

void MainWindowLayoutTest::pressesOnControlsDoNotReachTheWindow_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"baiduIndexedPages", "googleIndexedPages", "yahooIndexedPages", "sogouIndexedPages",
          "sosoIndexedPages", "baiduBacklinks", "googleBacklinks", "yahooBacklinks",
          "sogouBacklinks", "sosoBacklinks", "pageRank", "alexaRank", "baiduSnapshotLine",
          "upgradeLink", "banner", "domainEdit", "queryButton"})
        QTest::newRow(name) << QString(name);
}

void MainWindowLayoutTest::pressesOnControlsDoNotReachTheWindow() {
    QFETCH(QString, name);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QWidget* widget = control(qPrintable(name));
    QVERIFY(widget);
    PressCounter counter;
    form->installEventFilter(&counter);

    // Through the window, so that Qt picks the widget under the pointer; corners and middle.
    const QRect box = widget->geometry();
    for (QPoint pixel : {box.topLeft(), box.center(), box.bottomRight()}) {
        QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, pixel);
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, pixel);
    }
    QCOMPARE(counter.presses, 0);

    // The uncovered picture does reach the window's surface.
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, QPoint(110, 90));
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, QPoint(110, 90));
    QCOMPARE(counter.presses, 1);
}

void MainWindowLayoutTest::focusStartsOnQueryButtonAndTabCycles() {
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->queryButton));
    QCOMPARE(form->banner->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    const QWidget* expected[] = {form->domainEdit, form->banner, form->queryButton,
                                 form->domainEdit};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->queryButton));
}

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"
