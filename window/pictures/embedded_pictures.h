// The window's pictures, decoded when the program was built (picture_embedder): a start loads
// no image-format plugin and decodes nothing. The images share the program's read-only copy of
// the pixels, and so does a pixmap made from one that is in the screen's own format. The
// drawings for high density are kept packed instead; each call unpacks a copy of its own.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QStringView>

// Every image of the picture file `fileName` (its name in assets/), in the file's order: an
// icon file may hold several sizes. Empty when no picture of that name is embedded.
QList<QImage> embeddedImages(QStringView fileName);

// The file's first image as a pixmap, as QPixmap would load the file.
QPixmap embeddedPixmap(QStringView fileName);

// An icon of the images of every file whose name starts with `prefix` (a set of sizes, one image
// each), which makes each pixmap when it is asked for (embedded_icon_engine.h).
QIcon embeddedIconSet(QStringView prefix);
