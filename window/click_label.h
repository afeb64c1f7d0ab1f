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

    // The label's clicks. It takes every mouse event over its box, so none reaches the window
    // beneath, with or without a handler for its clicks.
    ClickTracker* clicks() const { return clicks_; }

  protected:
    // Draws the text over whatever lies beneath, broken at spaces and cut off at the box.
    void paintEvent(QPaintEvent* event) override;

  private:
    ClickTracker* const clicks_;
};
