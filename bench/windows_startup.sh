#!/usr/bin/env bash
# Start-up of the Windows program under Wine beside the plain Qt windows of bench/plain_window.cpp
# (one filled with a colour, one also drawing a line of the program's Song text), all built for
# Windows the same way (static, Release, stripped, the same toolchain) and measured as on Debian:
# from starting the process to the first paint of its window seen on the X server, here a
# private Xvfb under openbox with a fresh Wine prefix whose wineserver and desktop already run.
# Medians and lowest times of RUNS runs each (default 21), the programs taking turns, each beside
# the text window's (the last).
#   bench/windows_startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${WINEPREFIX:-}" ]; then
    scripts/install-deps.sh windows
    runs=${1:-21}
    build=build/windows-bench
    scripts/build-windows.sh "$build" -DSITE_PRESENCE_BUILD_BENCHMARKS=ON >/dev/null
    exec tests/wine/wine-session.sh --keep-server "$0" "$runs" "$root/$build"
fi
runs=$1 build=$2
# shellcheck source=../tests/wine/wine_driver.sh
source "$root/tests/wine/wine_driver.sh"

# The programs in a folder of their own; each is started by `wine` as a user starts it.
cp "$build/window/site-presence.exe" "$build/bench/programs/bench_plain_window.exe" \
    "$build/bench/programs/bench_plain_text_window.exe" "$WINE_SESSION_WORK/"
# The wineserver (kept by the session) and Wine's desktop process stay, as on a running Windows:
# Notepad starts the desktop.
wine notepad.exe >/dev/null 2>&1 &
notepad=$!
[ -n "$(wait_for_program_window notepad.exe)" ] || { echo "$0: Wine's desktop did not start" >&2; exit 1; }
kill "$notepad"
wait "$notepad" 2>/dev/null || true

# Points that only the painted background shows (as bench_startup.cpp samples them): the
# program's picture there, the plain windows' fill.
points="5,3 340,28 40,90 460,150"
picture_pixels=$(for point in $points; do
    printf '%s,%s;' "$point" "$(convert "$root/assets/window-background.jpg" -format "%[hex:p{$point}]" info: | cut -c1-6)"
done)
fill=$(sed -nE 's/.*kPlainWindow(Red|Green|Blue) = ([0-9]+);/\2/p' "$root/bench/plain_window_colour.h" |
    xargs printf '%02X')
plain_pixels=$(for point in $points; do printf '%s,%s;' "$point" "$fill"; done)

echo "start-up to the first paint under Wine, $runs runs each:"
python3 "$root/bench/windows_first_paint.py" "$runs" \
    "$WINE_SESSION_WORK/bench_plain_window.exe:bench_plain_window.exe:${plain_pixels%;}" \
    "$WINE_SESSION_WORK/site-presence.exe:site-presence.exe:${picture_pixels%;}" \
    "$WINE_SESSION_WORK/bench_plain_text_window.exe:bench_plain_text_window.exe:${plain_pixels%;}"
