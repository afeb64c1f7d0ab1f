// A label of the window: transparent, plain text only, and a click target over its whole box.
#pragma once

#include <QLabel>

class ClickTracker;

class ClickLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ClickLabel(QWidget* parent = nullptr);

    // Sets the text shown and the accessible name that screen readers read with it.
    void setResultText(const QString& text);

    // What the label shows (for a result label "百度收录数"), for screen readers: its accessible
    // description, to which a reason is added.
    void setDescription(const QString& description);
    // Why the label is empty (or why it shows what it does), as its tooltip and after its
    // description, always as plain text; an empty reason takes both away.
    void setReason(const QString& reason);
    const QString& reason() const { return reason_; }

    // The label's clicks. It takes every mouse event over its box, so none reaches the window
    // beneath, with or without a handler for its clicks.
    ClickTracker* clicks() const { return clicks_; }

  protected:
    // Draws the text over whatever lies beneath, broken at spaces and cut off at the box.
    void paintEvent(QPaintEvent* event) override;

  private:
    ClickTracker* const clicks_;
    QString description_;
    QString reason_;
};
