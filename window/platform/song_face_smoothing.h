// Whether the Song face's edges are smoothed, each desktop's own way (song_face_smoothing_x11.cpp,
// song_face_smoothing_windows.cpp).
#pragma once

#include <QFont>

// The style strategy for `songFont`, the Song face at one of the window's sizes;
// QFont::PreferDefault leaves it to the desktop's font settings. Call once QApplication stands.
QFont::StyleStrategy songFaceStrategy(const QFont& songFont);
