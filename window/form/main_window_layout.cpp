// MainWindow's controls: kinds, places, texts, fonts, colours, stacking and tab order.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "window/pictures/app_icon.h"
#include "window/pictures/artwork.h"
#include "window/controls/click_label.h"
#include "window/form/main_window.h"
#include "window/form/main_window_texts.h"
#include "window/controls/picture_box.h"
#include "window/controls/query_button.h"
#include "window/fonts/window_fonts.h"

namespace {

QString textOf(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Ink of the labels laid over the picture. The picture looks the same under every colour scheme,
// so their ink does too: where a label takes the system's colour, it is the colour of the standard
// light scheme (black text; white highlighted text), never the current scheme's.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kDarkTeal = qRgb(0, 64, 64);

// One result label: where it sits and how its text is drawn.
struct ResultLabelLayout {
    ClickLabel* MainWindow::*member;
    engine::Result result;
    QRect box;
    QRgb ink;
    Qt::Alignment alignment;
    qreal songPointSize;  // 0: the window's default font
    const char16_t* engineName;
    const char16_t* shows;
};

// The fingertip of the pointing hand in link-cursor.ico (twice this in link-cursor@2x.ico).
constexpr QPoint kLinkCursorHotSpot(12, 8);

constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;

using engine::Result;
// Bottom of the stacking order first.
// clang-format off
const ResultLabelLayout kResultLabels[] = {
    {&MainWindow::baiduIndexedPages,  Result::BaiduIndexedPages,  {80, 112, 65, 25},   kBlue,  kCentred, 0,    texts::kBaidu,  texts::kIndexedPages},
    {&MainWindow::googleIndexedPages, Result::GoogleIndexedPages, {152, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kGoogle, texts::kIndexedPages},
    {&MainWindow::yahooIndexedPages,  Result::YahooIndexedPages,  {216, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kYahoo,  texts::kIndexedPages},
    {&MainWindow::sogouIndexedPages,  Result::SogouIndexedPages,  {288, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kSogou,  texts::kIndexedPages},
    {&MainWindow::sosoIndexedPages,   Result::SosoIndexedPages,   {360, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kSoso,   texts::kIndexedPages},
    {&MainWindow::baiduBacklinks,     Result::BaiduBacklinks,     {80, 144, 65, 25},   kRed,   kCentred, 0,    texts::kBaidu,  texts::kBacklinks},
    {&MainWindow::googleBacklinks,    Result::GoogleBacklinks,    {152, 144, 65, 25},  kRed,   kCentred, 0,    texts::kGoogle, texts::kBacklinks},
    {&MainWindow::yahooBacklinks,     Result::YahooBacklinks,     {216, 144, 65, 25},  kRed,   kCentred, 0,    texts::kYahoo,  texts::kBacklinks},
    {&MainWindow::sogouBacklinks,     Result::SogouBacklinks,     {288, 144, 65, 25},  kRed,   kCentred, 0,    texts::kSogou,  texts::kBacklinks},
    {&MainWindow::sosoBacklinks,      Result::SosoBacklinks,      {360, 144, 65, 25},  kRed,   kCentred, 0,    texts::kSoso,   texts::kBacklinks},
    {&MainWindow::pageRank,           Result::PageRank,           {72, 181, 89, 14},   kRed,   kCentred, 10.5, u"",            texts::kPageRank},
    {&MainWindow::alexaRank,          Result::AlexaRank,          {208, 181, 71, 13},  kBlack, kCentred, 10.5, u"",            texts::kAlexaRank},
    {&MainWindow::baiduSnapshotLine,  Result::BaiduSnapshotLine,  {360, 184, 129, 17}, kBlack, kLeft,    0,    u"",            texts::kBaiduSnapshot},
};
// clang-format on

void setTextColour(QWidget* widget, QRgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A QLineEdit lays its text out once in the application's font while it is being made, before
// it takes its parent's font. Made while the application's font is the parent's, that first
// layout loads the face the box then draws with instead of one it never shows.
QLineEdit* newLineEditInFontOf(QWidget* parent) {
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(parent->font());
    auto* box = new QLineEdit(parent);
    QApplication::setFont(applicationFont);
    return box;
}

}  // namespace

void MainWindow::createControls() {
    setWindowIcon(appIcon());
    setFont(songFont(9));

    for (const ResultLabelLayout& layout : kResultLabels) {
        auto* label = new ClickLabel(this);
        this->*layout.member = label;
        label->setObjectName(QString::fromLatin1(engine::resultName(layout.result)));
        label->setGeometry(layout.box);
        label->setAlignment(layout.alignment);
        if (layout.songPointSize > 0)
            label->setFont(songFont(layout.songPointSize));
        setTextColour(label, layout.ink);
        label->setDescription(textOf(layout.engineName) + textOf(layout.shows));
    }

    // The hot spot is given in the cursor picture's own pixels, as X11 takes it.
    const qreal ratio = devicePixelRatioF();
    const QPoint hotSpot = kLinkCursorHotSpot * ratio;
    const QCursor linkCursor(artworkPixmap("link-cursor.ico", ratio), hotSpot.x(), hotSpot.y());

    closeMark = new ClickLabel(this);
    closeMark->setObjectName("closeMark");
    closeMark->setGeometry(476, 8, 9, 16);
    closeMark->setText(textOf(texts::kClose));
    closeMark->setAlignment(kCentred);
    closeMark->setFont(arialFont(9.75));
    // The highlighted-text colour of the standard scheme, over the dark title strip.
    setTextColour(closeMark, kWhite);
    closeMark->setCursor(linkCursor);

    upgradeLink = new ClickLabel(this);
    upgradeLink->setObjectName("upgradeLink");
    upgradeLink->setGeometry(397, 9, 55, 17);
    upgradeLink->setText(textOf(texts::kUpgrade));
    upgradeLink->setAlignment(kLeft);
    upgradeLink->setFont(songFont(9, true));
    setTextColour(upgradeLink, kDarkTeal);
    upgradeLink->setCursor(linkCursor);

    queryButton = new QueryButton(textOf(texts::kQuery), this);
    queryButton->setObjectName("queryButton");
    queryButton->setGeometry(360, 40, 49, 25);
    queryButton->setDefault(false);
    queryButton->setAutoDefault(false);

    domainEdit = newLineEditInFontOf(this);
    domainEdit->setObjectName("domainEdit");
    domainEdit->setGeometry(144, 40, 201, 25);
    domainEdit->setMaxLength(std::numeric_limits<int>::max());
    domainEdit->setText(textOf(texts::kHint));

    banner = new PictureBox(this);
    banner->setObjectName("banner");
    banner->setGeometry(0, 200, 497, 41);
    banner->setPicture("banner.gif");

    // Later raised lies above: result labels at the bottom, banner on top.
    for (const ResultLabelLayout& layout : kResultLabels)
        (this->*layout.member)->raise();
    for (QWidget* control :
         std::initializer_list<QWidget*>{closeMark, upgradeLink, queryButton, domainEdit, banner})
        control->raise();

    setTabOrder(queryButton, domainEdit);
    setTabOrder(domainEdit, banner);
    queryButton->setFocus();
}

ClickLabel* MainWindow::resultLabel(engine::Result result) const {
    for (const ResultLabelLayout& layout : kResultLabels)
        if (layout.result == result)
            return this->*layout.member;
    return nullptr;
}
