// Site Presence: starts the one window and runs until it is closed.
#include <QApplication>

#include "window/form1.h"

int main(int argc, char* argv[]) {
    // Under Wayland prefer XWayland: the window places and moves itself, which needs X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    Form1 form;
    form.show();
    // Asked for, not left to the window manager: a window kept off the task bar is not given the
    // focus on its own by every window manager (openbox, for one, leaves it unfocused).
    form.activateWindow();
    return application.exec();
}
