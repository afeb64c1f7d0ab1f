#include "window/app_icon.h"

#include <QDirIterator>

QIcon appIcon() {
    // All sizes, so that the window manager, the task switcher and the panel each take a
    // drawn image instead of scaling one.
    QIcon icon;
    QDirIterator images(":/app-icon", {"*.png"}, QDir::Files);
    while (images.hasNext())
        icon.addFile(images.next());
    return icon;
}
