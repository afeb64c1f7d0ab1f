#include "window/platform/song_face_smoothing.h"

QFont::StyleStrategy songFaceStrategy(const QFont&) {
    // fontconfig's settings decide; they draw the Song face found on Linux (AR PL UMing) from
    // its own bitmaps at the window's small sizes.
    return QFont::PreferDefault;
}
