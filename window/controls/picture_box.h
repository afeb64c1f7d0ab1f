// A picture box: shows a picture of the program's artwork from its top-left corner, one picture
// pixel to one device pixel in the drawing for the screen's density, clipped to the box; takes the
// keyboard focus and reports clicks over its whole box.
#pragma once

#include <QPixmap>
#include <QWidget>

class ClickTracker;

class PictureBox : public QWidget {
    Q_OBJECT

  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The box's clicks; no mouse event over it reaches the window beneath.
    ClickTracker* clicks() const { return clicks_; }

    // `artworkName` as artworkPixmap() takes it, "banner.gif".
    void setPicture(const QString& artworkName);
    // The picture as the box paints it now.
    QPixmap picture() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString artworkName_;
    ClickTracker* const clicks_;
};
