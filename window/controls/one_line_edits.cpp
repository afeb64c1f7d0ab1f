#include "window/controls/one_line_edits.h"

#include <QLineEdit>
#include <QObject>
#include <algorithm>

namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Cleans what each edit of its box inserts; a child of the box.
class OneLineEdits : public QObject {
  public:
    explicit OneLineEdits(QLineEdit* box) : QObject(box), box_(box), before_(box->text()) {
        // textEdited comes before textChanged, so `before_` still holds the text before the edit.
        // The box's own text is read, not the signal's: when an edit is cleaned, the edit's
        // textChanged still carries what it inserted, after the cleaned text's own.
        connect(box, &QLineEdit::textEdited, this, &OneLineEdits::edited);
        connect(box, &QLineEdit::textChanged, this, [this] { before_ = box_->text(); });
    }

  private:
    // After an edit the cursor stands right after what it inserted, and the text behind the
    // cursor is what stood behind the edited place before; the longest common start before the
    // edited place is what stood in front of it.
    void edited(const QString& after) {
        const int cursor = box_->cursorPosition();
        const int behind = int(after.size()) - cursor;
        const int frontLimit = std::min(cursor, int(before_.size()) - behind);
        int front = 0;
        while (front < frontLimit && before_.at(front) == after.at(front))
            ++front;
        const QString inserted = after.mid(front, cursor - front);
        if (std::none_of(inserted.begin(), inserted.end(), isControl) &&
            std::none_of(inserted.begin(), inserted.end(), isLineBreak))
            return;
        const QString kept = oneLineOf(inserted);
        box_->setText(after.left(front) + kept + after.mid(cursor));
        box_->setCursorPosition(front + int(kept.size()));
    }

    QLineEdit* box_;
    QString before_;
};

}  // namespace

void keepEditsOnOneLine(QLineEdit* box) {
    new OneLineEdits(box);
}

QString oneLineOf(const QString& inserted) {
    QString line;
    line.reserve(inserted.size());
    for (const QChar c : inserted) {
        if (isLineBreak(c))
            break;
        if (!isControl(c))
            line += c;
    }
    return line;
}
