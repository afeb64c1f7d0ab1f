#!/usr/bin/env bash
# Runs a command under its own Xvfb X server: picks a free display, exports DISPLAY, and stops
# the server when the command ends. Several of these can run side by side. With --wm, a window
# manager (openbox, metacity or xfwm4) runs on the display first, as on a user's desktop.
#   with-xvfb.sh [--wm <window manager>] <command> [arguments...]
set -euo pipefail

window_manager=
if [ "${1:-}" = --wm ]; then
    window_manager=${2:?--wm needs the name of a window manager}
    shift 2
fi
case "$window_manager" in
    "" | openbox | metacity | xfwm4) ;;
    *) echo "$0: unknown window manager $window_manager" >&2; exit 2 ;;
esac
if [ $# -eq 0 ]; then
    echo "usage: $0 [--wm openbox|metacity|xfwm4] <command> [arguments...]" >&2
    exit 2
fi

display_file=$(mktemp)
runtime_dir=
xvfb_pid=
wm_pid=
bus_pid=
bus_file=
command_pid=
cleanup() {
    if [ -n "$command_pid" ]; then
        kill "$command_pid" 2>/dev/null || true
    fi
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    if [ -n "$bus_pid" ]; then
        kill "$bus_pid" 2>/dev/null || true
    fi
    if [ -n "$bus_file" ]; then
        rm -f "$bus_file" "$bus_file.pid"
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$display_file"
    if [ -n "$runtime_dir" ]; then
        rm -rf "$runtime_dir"
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Xvfb picks a free display number itself and writes it to file descriptor 3. No reset when its
# last client leaves: a window manager connecting while a short-lived client (xprop below) leaves
# would be refused during the reset.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!

for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb gave no display in time" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$display_file")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Qt wants a private runtime directory; give it one when the session has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime_dir=$(mktemp -d)
    chmod 700 "$runtime_dir"
    export XDG_RUNTIME_DIR=$runtime_dir
fi

if [ -n "$window_manager" ]; then
    case "$window_manager" in
        # No compositor: Xvfb has no GL, and screenshots should show the windows themselves.
        # xfwm4 reads its settings through xfconf, which needs a session bus: a private one for
        # xfwm4 alone, ended with the display; its services (xfconfd) end with it.
        xfwm4)
            bus_file=$(mktemp)
            dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
                3>"$bus_file" 4>"$bus_file.pid"
            bus_pid=$(cat "$bus_file.pid")
            DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bus_file") NO_AT_BRIDGE=1 \
                xfwm4 --compositor=off >/dev/null 2>&1 &
            ;;
        *) "$window_manager" >/dev/null 2>&1 & ;;
    esac
    wm_pid=$!
    # A window manager announces itself on the root window once it manages the screen.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null || { echo "$window_manager did not start" >&2; exit 1; }
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        { echo "$window_manager did not take the screen in time" >&2; exit 1; }
fi

# In the background, so that a signal to this script reaches the traps at once.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
