// Form1's controls: kinds, places, texts, fonts, colours, stacking and tab order.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "window/pictures/app_icon.h"
#include "window/pictures/artwork.h"
#include "window/controls/click_label.h"
#include "window/form/form1.h"
#include "window/form/form1_texts.h"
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
    ClickLabel* Form1::*member;
    engine::Label label;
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

using engine::Label;
// Bottom of the stacking order first.
// clang-format off
const ResultLabelLayout kResultLabels[] = {
    {&Form1::lb_res,   Label::lb_res,   {80, 112, 65, 25},   kBlue,  kCentred, 0,    texts::kBaidu,  texts::kIndexedPages},
    {&Form1::lg_res,   Label::lg_res,   {152, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kGoogle, texts::kIndexedPages},
    {&Form1::ly_res,   Label::ly_res,   {216, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kYahoo,  texts::kIndexedPages},
    {&Form1::ls_res,   Label::ls_res,   {288, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kSogou,  texts::kIndexedPages},
    {&Form1::lso_res,  Label::lso_res,  {360, 112, 65, 25},  kBlue,  kCentred, 0,    texts::kSoso,   texts::kIndexedPages},
    {&Form1::lbf_res,  Label::lbf_res,  {80, 144, 65, 25},   kRed,   kCentred, 0,    texts::kBaidu,  texts::kBacklinks},
    {&Form1::lgf_res,  Label::lgf_res,  {152, 144, 65, 25},  kRed,   kCentred, 0,    texts::kGoogle, texts::kBacklinks},
    {&Form1::lyf_res,  Label::lyf_res,  {216, 144, 65, 25},  kRed,   kCentred, 0,    texts::kYahoo,  texts::kBacklinks},
    {&Form1::lsf_res,  Label::lsf_res,  {288, 144, 65, 25},  kRed,   kCentred, 0,    texts::kSogou,  texts::kBacklinks},
    {&Form1::lsof_res, Label::lsof_res, {360, 144, 65, 25},  kRed,   kCentred, 0,    texts::kSoso,   texts::kBacklinks},
    {&Form1::lpr,      Label::lpr,      {72, 181, 89, 14},   kRed,   kCentred, 10.5, u"",            texts::kPageRank},
    {&Form1::lbalexa,  Label::lbalexa,  {208, 181, 71, 13},  kBlack, kCentred, 10.5, u"",            texts::kAlexaRank},
    {&Form1::bl_kz,    Label::bl_kz,    {360, 184, 129, 17}, kBlack, kLeft,    0,    u"",            texts::kBaiduSnapshot},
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

void Form1::createControls() {
    setWindowIcon(appIcon());
    setFont(songFont(9));

    for (const ResultLabelLayout& layout : kResultLabels) {
        auto* label = new ClickLabel(this);
        this->*layout.member = label;
        label->setObjectName(QString::fromLatin1(engine::labelName(layout.label)));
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

    Label1 = new ClickLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(476, 8, 9, 16);
    Label1->setText(textOf(texts::kClose));
    Label1->setAlignment(kCentred);
    Label1->setFont(arialFont(9.75));
    // The highlighted-text colour of the standard scheme, over the dark title strip.
    setTextColour(Label1, kWhite);
    Label1->setCursor(linkCursor);

    Label2 = new ClickLabel(this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(397, 9, 55, 17);
    Label2->setText(textOf(texts::kUpgrade));
    Label2->setAlignment(kLeft);
    Label2->setFont(songFont(9, true));
    setTextColour(Label2, kDarkTeal);
    Label2->setCursor(linkCursor);

    Command1 = new QueryButton(textOf(texts::kQuery), this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(360, 40, 49, 25);
    Command1->setDefault(false);
    Command1->setAutoDefault(false);

    Text1 = newLineEditInFontOf(this);
    Text1->setObjectName("Text1");
    Text1->setGeometry(144, 40, 201, 25);
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Text1->setText(textOf(texts::kHint));

    Picture1 = new PictureBox(this);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(0, 200, 497, 41);
    Picture1->setPicture("banner.gif");

    // Later raised lies above: result labels at the bottom, Picture1 on top.
    for (const ResultLabelLayout& layout : kResultLabels)
        (this->*layout.member)->raise();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, Label2, Command1, Text1, Picture1})
        control->raise();

    setTabOrder(Command1, Text1);
    setTabOrder(Text1, Picture1);
    Command1->setFocus();
}

ClickLabel* Form1::resultLabel(engine::Label label) const {
    for (const ResultLabelLayout& layout : kResultLabels)
        if (layout.label == label)
            return this->*layout.member;
    return nullptr;
}
