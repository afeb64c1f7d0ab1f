#include "window/controls/click_label.h"

#include <QPainter>

#include "window/controls/click_tracker.h"
#include "window/controls/label_lines.h"

ClickLabel::ClickLabel(QWidget* parent)
    : QLabel(parent), clicks_(new ClickTracker(this, ClickTracker::MouseEvents::Taken)) {
    // Results are cut from remote pages: never read them as markup, links or images.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void ClickLabel::setResultText(const QString& text) {
    setText(text);
    setAccessibleName(text);
}

void ClickLabel::setDescription(const QString& description) {
    description_ = description;
    setAccessibleDescription(description);
}

void ClickLabel::setReason(const QString& reason) {
    reason_ = reason;
    // Qt guesses whether a tooltip is rich text; the reason's words come from elsewhere (the
    // transfer library, a host's name), so it is made rich text that shows them as they are, on
    // one line as a plain tooltip would.
    setToolTip(reason.isEmpty()
                   ? QString()
                   : QStringLiteral("<p style='white-space:pre'>") + reason.toHtmlEscaped() +
                         QStringLiteral("</p>"));
    // Read after what the label shows: "百度收录数。百度：服务器拒绝连接（...）".
    setAccessibleDescription(reason.isEmpty() ? description_
                                              : description_ + QChar(u'。') + reason);
}

void ClickLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    int top = 0;
    for (const QString& line : breakAtSpaces(text(), metrics, width())) {
        if (top >= height())
            break;
        int left = 0;
        if (alignment() & Qt::AlignHCenter)
            left = (width() - metrics.horizontalAdvance(line)) / 2;
        else if (alignment() & Qt::AlignRight)
            left = width() - metrics.horizontalAdvance(line);
        painter.drawText(QPoint(left, top + metrics.ascent()), line);
        top += metrics.lineSpacing();
    }
}
