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
    return application.exec();
}
