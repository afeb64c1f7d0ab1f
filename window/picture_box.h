// A picture box: shows a picture unscaled from its top-left corner, clipped to the box, takes
// the keyboard focus and reports clicks over its whole box.
#pragma once

#include "window/click_tracker.h"

#include <QMetaMethod>
#include <QPixmap>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT

  public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

    // True when a handler takes the box's clicks.
    bool answersClicks() const {
        return isSignalConnected(QMetaMethod::fromSignal(&PictureBox::clicked));
    }

  signals:
    // A left press and release, both inside the box.
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QPixmap picture_;
    ClickTracker clicks_;
};
