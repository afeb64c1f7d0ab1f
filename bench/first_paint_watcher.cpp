#include "bench/first_paint_watcher.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

constexpr auto kPaintTimeout = std::chrono::seconds(20);
constexpr auto kPollInterval = std::chrono::microseconds(500);
// Pictures are drawn unscaled on a 24-bit screen, so the colours arrive exact; a little slack
// keeps the check independent of rounding in the toolkit's blending.
constexpr int kChannelTolerance = 4;

// A window may vanish between listing and asking about it; such errors are expected here.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

bool nearColour(std::uint32_t seen, std::uint32_t wanted) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((seen >> shift) & 0xff);
        const int b = static_cast<int>((wanted >> shift) & 0xff);
        if (std::abs(a - b) > kChannelTolerance)
            return false;
    }
    return true;
}

}  // namespace

FirstPaintWatcher::FirstPaintWatcher(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr)
        throw std::runtime_error("cannot connect to X server " + display);
    XSetErrorHandler(ignoreXError);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    environment_ = withVariable(currentEnvironment(), "DISPLAY", display.c_str());
    environment_ = withVariable(environment_, "QT_QPA_PLATFORM", "xcb");
    environment_ = withVariable(environment_, "WAYLAND_DISPLAY", nullptr);
    // Qt wants a runtime directory and complains on every start without one.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            runtimeDirectory_ = pattern;
            environment_ = withVariable(environment_, "XDG_RUNTIME_DIR", pattern.c_str());
        }
    }
}

FirstPaintWatcher::~FirstPaintWatcher() {
    XCloseDisplay(display_);
    if (!runtimeDirectory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDirectory_, ignored);
    }
}

FirstPaintWatcher::Place FirstPaintWatcher::findWindow(long pid, int width, int height) {
    Window root = DefaultRootWindow(display_);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Place place;
    if (!XQueryTree(display_, root, &rootReturn, &parent, &children, &count))
        return place;
    for (unsigned int i = 0; i < count && !place.found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) ||
            attributes.map_state != IsViewable || attributes.width != width ||
            attributes.height != height)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, children[i], pidAtom_, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data != nullptr) {
            if (format == 32 && items == 1 && *reinterpret_cast<long*>(data) == pid)
                place = {true, attributes.x, attributes.y};
            XFree(data);
        }
    }
    if (children != nullptr)
        XFree(children);
    return place;
}

bool FirstPaintWatcher::shows(const Place& window, const std::vector<ExpectedPixel>& pixels) {
    Window root = DefaultRootWindow(display_);
    for (const ExpectedPixel& pixel : pixels) {
        XImage* image = XGetImage(display_, root, window.x + pixel.x, window.y + pixel.y, 1, 1,
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const auto seen = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xffffff);
        XDestroyImage(image);
        if (!nearColour(seen, pixel.rgb))
            return false;
    }
    return true;
}

StartupSample FirstPaintWatcher::measure(const std::string& program, int width, int height,
                                         const std::vector<ExpectedPixel>& pixels) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnProgram(program, {program}, environment_, /*searchPath=*/false,
                                   /*quiet=*/false);
    const auto deadline = start + kPaintTimeout;
    Place window;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!window.found)
            window = findWindow(pid, width, height);
        if (window.found && shows(window, pixels)) {
            const auto painted = std::chrono::steady_clock::now();
            StartupSample sample;
            sample.millisecondsToFirstPaint =
                std::chrono::duration<double, std::milli>(painted - start).count();
            const long peakKiB = peakResidentKiB(pid);
            endProcess(pid);
            if (peakKiB < 0)
                throw std::runtime_error("no VmHWM for " + program);
            sample.peakResidentMiB = static_cast<double>(peakKiB) / 1024.0;
            return sample;
        }
        if (!isRunning(pid))
            throw std::runtime_error(program + " ended before its window was painted");
        std::this_thread::sleep_for(kPollInterval);
    }
    endProcess(pid);
    throw std::runtime_error(program + " painted no window within twenty seconds");
}
