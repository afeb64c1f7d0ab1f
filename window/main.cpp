// Site Presence: starts the one window and runs until it is closed.
#include <QApplication>
#include <cstdlib>

#include "window/platform/desktop_start.h"
#include "window/form/main_window.h"
#include "window/network/system_proxies.h"

namespace {

int runWindow(int argc, char* argv[]) {
    chooseDesktopPlatform();

    // The font system starts beside the application's own start and has ended before the window
    // asks for its first font.
    std::jthread fontSystemStart = startFontSystem();
    QApplication application(argc, argv);
    if (fontSystemStart.joinable())
        fontSystemStart.join();

    // Each fetch asks the system which proxy serves its URL, on the run's own thread.
    MainWindow form(engine::builtInSettings(), runFetchThroughSystemProxies());
    form.show();
    // Asked for, not left to the window manager: a window kept off the task bar is not given the
    // focus on its own by every window manager (openbox, for one, leaves it unfocused).
    form.activateWindow();
    return application.exec();
}

}  // namespace

// The window and the application are gone when runWindow returns; the process then ends without
// destroying the static objects, so that a proxy query still under way on its thread (an
// automatic configuration script that never ends) meets nothing half destroyed.
int main(int argc, char* argv[]) {
    std::_Exit(runWindow(argc, argv));
}
