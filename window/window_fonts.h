// The fonts of the window's controls.
#pragma once

#include <QFont>

// The Song face ("SimSun") and, where it is missing, Song-style CJK faces found on Linux.
QFont songFont(qreal pointSize, bool bold = false);
// Arial and its metric-compatible stand-ins.
QFont arialFont(qreal pointSize);
