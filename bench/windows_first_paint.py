#!/usr/bin/env python3
"""Start-up to the first paint of a Windows program under Wine, seen on the X server.

    windows_first_paint.py RUNS PROGRAM:CLASS:PIXELS [PROGRAM:CLASS:PIXELS ...]

Each PROGRAM (a Windows .exe) is started RUNS times through `wine`, the programs taking turns in
a rotating order, on the X server of DISPLAY inside a Wine prefix whose wineserver already runs.
A run lasts from starting the process to the moment its window (X class CLASS, as Wine names it
after the program file) is mapped, 499 x 242, and shows every pixel of PIXELS
("x,y,RRGGBB;x,y,RRGGBB..." in window coordinates); the program is then ended. Prints one line
per program: its name, the median and the lowest time in milliseconds, then the ratio of each
program's median to the last program's median, and of its lowest to the last program's lowest.
"""
import ctypes
import ctypes.util
import os
import signal
import statistics
import subprocess
import sys
import time

WIDTH, HEIGHT = 499, 242
TIMEOUT_S = 30

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]


class XClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_void_p), ("res_class", ctypes.c_void_p)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


xlib.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XClassHint)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(XWindowAttributes)]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
error_handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = error_handler_type(lambda display, event: 0)  # windows vanish while polled
xlib.XSetErrorHandler(ignore_errors)

IS_VIEWABLE = 2
ALL_PLANES = ~0 & 0xFFFFFFFFFFFFFFFF
Z_PIXMAP = 2


def children(display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not xlib.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                           ctypes.byref(kids), ctypes.byref(count)):
        return []
    found = [kids[i] for i in range(count.value)]
    if kids:
        xlib.XFree(kids)
    return found


def find_window(display, window, wanted, depth=0):
    """The viewable WIDTH x HEIGHT window of class `wanted` under `window` (two levels: the
    window manager's frame, then the client)."""
    for child in children(display, window):
        hint = XClassHint()
        if xlib.XGetClassHint(display, child, ctypes.byref(hint)):
            name = ctypes.string_at(hint.res_name) if hint.res_name else b""
            xlib.XFree(hint.res_name)
            xlib.XFree(hint.res_class)
            if name == wanted:
                attributes = XWindowAttributes()
                if (xlib.XGetWindowAttributes(display, child, ctypes.byref(attributes))
                        and attributes.map_state == IS_VIEWABLE
                        and (attributes.width, attributes.height) == (WIDTH, HEIGHT)):
                    return child
        if depth < 2:
            found = find_window(display, child, wanted, depth + 1)
            if found:
                return found
    return 0


def shows(display, window, pixels):
    for x, y, rgb in pixels:
        image = xlib.XGetImage(display, window, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return False
        value = xlib.XGetPixel(image, 0, 0) & 0xFFFFFF
        xlib.XDestroyImage(image)
        # Within 8 levels on each channel: the picture is JPEG, decoded by the program.
        if any(abs(((value >> s) & 255) - ((rgb >> s) & 255)) > 8 for s in (0, 8, 16)):
            return False
    return True


def run_once(display, root, program, wanted, pixels):
    started = time.monotonic()
    process = subprocess.Popen(["wine", program], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        while time.monotonic() - started < TIMEOUT_S:
            window = find_window(display, root, wanted)
            if window and shows(display, window, pixels):
                return (time.monotonic() - started) * 1000
            if process.poll() is not None:
                raise RuntimeError(f"{program} ended before its first paint")
            time.sleep(0.001)
        raise RuntimeError(f"{program} showed no painted window in {TIMEOUT_S} s")
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        # Until its window is gone, so that the next run finds its own.
        for _ in range(3000):
            if not find_window(display, root, wanted):
                break
            time.sleep(0.001)


def main():
    runs = int(sys.argv[1])
    programs = []
    for spec in sys.argv[2:]:
        program, wanted, pixel_text = spec.rsplit(":", 2)
        pixels = [(int(x), int(y), int(rgb, 16))
                  for x, y, rgb in (p.split(",") for p in pixel_text.split(";"))]
        programs.append((program, wanted.encode(), pixels, []))
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    root = xlib.XDefaultRootWindow(display)
    for run in range(runs):
        for i in range(len(programs)):
            program, wanted, pixels, times = programs[(run + i) % len(programs)]
            times.append(run_once(display, root, program, wanted, pixels))
    last_median = statistics.median(programs[-1][3])
    last_lowest = min(programs[-1][3])
    for program, _, _, times in programs:
        median, lowest = statistics.median(times), min(times)
        print(f"{os.path.basename(program)}: median {median:.0f} ms, lowest {lowest:.0f} ms; "
              f"{median / last_median:.2f}x the last's median, {lowest / last_lowest:.2f}x its "
              f"lowest ({len(times)} runs)")


if __name__ == "__main__":
    main()
