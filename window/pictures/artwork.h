// The pictures built into the program: the background, the banner and the link cursor, each
// drawn twice, "name" for screens of 96 dpi and "name@2x" for twice that density.
#pragma once

#include <QPixmap>
#include <QString>

// The picture `name` (as "banner.gif") for a screen of `devicePixelRatio` device pixels to the
// logical pixel. At 1 it is the 96 dpi drawing itself; at 2 the drawing for twice the density; at
// any other ratio that drawing scaled smoothly to the ratio. The pixmap carries the ratio, so it
// paints at the picture's size in logical pixels, one of its pixels to one device pixel.
QPixmap artworkPixmap(const QString& name, qreal devicePixelRatio);
