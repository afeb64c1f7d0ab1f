#include "window/controls/query_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void QueryButton::setDisabledLook(bool disabledLook) {
    if (disabledLook_ == disabledLook)
        return;
    disabledLook_ = disabledLook;
    // Painted now: the run that follows keeps the window thread busy with its results.
    repaint();
}

void QueryButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (disabledLook_) {
        // The style's disabled look; the focus frame stays, as the focus does.
        option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver);
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}
