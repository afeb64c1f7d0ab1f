#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <QtGlobal>

#include "window/platform/desktop_start.h"

void chooseDesktopPlatform() {
    // Under Wayland prefer XWayland: the window places and moves itself, which needs X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

std::jthread startFontSystem() {
    // Qt's text rests on fontconfig, whose start (reading its configuration and its caches) is
    // the largest part of what showing any text costs; fontconfig keeps what it read for the
    // whole process.
    return std::jthread([] { FcInit(); });
}
