// Site Presence: starts the one window and runs until it is closed.
#include <QApplication>

#include "window/platform/desktop_start.h"
#include "window/form/form1.h"

int main(int argc, char* argv[]) {
    chooseDesktopPlatform();

    // The font system starts beside the application's own start and has ended before the window
    // asks for its first font.
    std::jthread fontSystemStart = startFontSystem();
    QApplication application(argc, argv);
    if (fontSystemStart.joinable())
        fontSystemStart.join();

    Form1 form;
    form.show();
    // Asked for, not left to the window manager: a window kept off the task bar is not given the
    // focus on its own by every window manager (openbox, for one, leaves it unfocused).
    form.activateWindow();
    return application.exec();
}
