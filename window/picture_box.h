// A picture box: shows a picture of the program's artwork from its top-left corner, one picture
// pixel to one device pixel in the drawing for the screen's density, clipped to the box; takes the
// keyboard focus and reports clicks over its whole box.
#pragma once

#include "window/click_tracker.h"

#include <QMetaMethod>
#include <QPixmap>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT

  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // `artworkName` as artworkPixmap() takes it, "banner.gif".
    void setPicture(const QString& artworkName);
    // The picture as the box paints it now.
    QPixmap picture() const;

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
    QString artworkName_;
    ClickTracker clicks_;
};
