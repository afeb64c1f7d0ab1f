// The fonts of the window's controls.
#pragma once

#include <QFont>

// The Song face ("SimSun", 宋体) and, where it is missing, Song-style CJK faces found on Linux;
// last Windows' Chinese interface face, for a Windows without the Song faces.
QFont songFont(qreal pointSize, bool bold = false);
// Arial (on every Windows) and its metric-compatible stand-ins on Linux.
QFont arialFont(qreal pointSize);
