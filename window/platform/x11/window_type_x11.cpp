#include "window/platform/window_type.h"

Qt::WindowType mainWindowType() {
    // The window manager's normal window; a dialog type would change how it decorates and
    // places it.
    return Qt::Window;
}
