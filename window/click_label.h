// A label of the window: transparent, plain text only, and a click target over its whole box.
#pragma once

#include "window/click_tracker.h"

#include <QLabel>
#include <QMetaMethod>

class ClickLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ClickLabel(QWidget* parent = nullptr);

    // Sets the text shown and the accessible name that screen readers read with it.
    void setResultText(const QString& text);

    // True when a handler takes the label's clicks.
    bool answersClicks() const {
        return isSignalConnected(QMetaMethod::fromSignal(&ClickLabel::clicked));
    }

  signals:
    // A left press and release, both inside the box.
    void clicked();

  protected:
    // Draws the text over whatever lies beneath, broken at spaces and cut off at the box.
    void paintEvent(QPaintEvent* event) override;
    // Every mouse event over the box is taken here, so none reaches the window beneath.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    ClickTracker clicks_;
};
