#include <windows.h>

#include <QWidget>

#include "window/platform/surface_move.h"

bool moveBySystem(QWidget* window) {
    // A press held back during a query reaches the window after its button may have come up,
    // with the moves and the release held after it; the move loop would start with no button
    // held. The window then follows those moves itself, as under X11.
    if ((GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) == 0)
        return false;
    // The press on the surface is taken for one on a title bar: the system runs its modal move
    // loop, in which the window follows the pointer, and the call returns at the release. Qt's
    // timers and posted events go on meanwhile, through the messages the loop dispatches.
    const auto handle = reinterpret_cast<HWND>(window->winId());
    ReleaseCapture();
    SendMessageW(handle, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return true;
}
