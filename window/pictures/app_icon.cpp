#include "window/pictures/app_icon.h"

#include "window/pictures/embedded_pictures.h"

QIcon appIcon() {
    // All sizes, so that the window manager, the task switcher and the panel each take a
    // drawn image instead of scaling one.
    return embeddedIconSet(u"app-icon-");
}
