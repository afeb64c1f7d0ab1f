// An icon of embedded pictures, one size each (the application icon's set), that keeps none of
// their pixels: each pixmap is made from its picture when it is asked for. The window system asks
// for every size once, when the window is made, and keeps its own copy; holding the set's decoded
// pixels for the rest of the run would only take memory.
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>
#include <QString>

class EmbeddedIconEngine final : public QIconEngine {
  public:
    struct Picture {
        QString fileName;  // as embeddedImages() takes it
        QSize size;
    };

    explicit EmbeddedIconEngine(QList<Picture> pictures);

    // Everything is answered as by an icon made of the pictures' pixmaps (QIcon::addPixmap).
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

  private:
    // An icon of every picture's pixmap, made for the requests other than a normal pixmap of one
    // of the set's own sizes: other sizes are scaled, other modes drawn by the style, as there.
    QIcon wholeSet() const;

    QList<Picture> pictures_;
};
