// Site Presence: starts the one window and runs until it is closed.
#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <thread>

#include "window/form1.h"

int main(int argc, char* argv[]) {
    // Under Wayland prefer XWayland: the window places and moves itself, which needs X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Qt's text rests on fontconfig, whose start (reading its configuration and its caches) is
    // the largest part of what showing any text costs. It runs on a thread of its own while the
    // application connects to the display and loads its plugins, and has ended before the window
    // asks for its first font; fontconfig keeps what it read for the whole process.
    std::thread fontconfigStart([] { FcInit(); });
    QApplication application(argc, argv);
    fontconfigStart.join();

    Form1 form;
    form.show();
    // Asked for, not left to the window manager: a window kept off the task bar is not given the
    // focus on its own by every window manager (openbox, for one, leaves it unfocused).
    form.activateWindow();
    return application.exec();
}
