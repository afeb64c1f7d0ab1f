#!/usr/bin/env bash
# Runs a command under its own Xvfb X server and D-Bus session bus, in a clean session
# (tests/harness/clean-session.sh, unless already inside one): picks a free display, exports DISPLAY and
# DBUS_SESSION_BUS_ADDRESS, and stops the server and the bus when the command ends. Several of
# these can run side by side. With --wm, a window manager (openbox, metacity or xfwm4) runs on the
# display and the bus first, as on a user's desktop (xfwm4 keeps its settings in Xfconf, which
# it reaches on the session bus). Where the machine refuses one of them, the command does not run:
# one line "Cannot set up: ..." says what was missing and the script ends with status 77 (the
# tests' skip); a failure of the command itself is its own.
#   with-xvfb.sh [--wm <window manager>] <command> [arguments...]
set -euo pipefail

if [ -z "${SITE_PRESENCE_CLEAN_SESSION:-}" ] ||
    [ "${XDG_RUNTIME_DIR:-}" != "$SITE_PRESENCE_CLEAN_SESSION/runtime" ]; then
    exec "$(dirname "$0")/../../harness/clean-session.sh" "$0" "$@"
fi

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
bus_file=$(mktemp)
logs=$(mktemp -d)
xvfb_pid=
bus_pid=
wm_pid=
command_pid=
# shellcheck disable=SC2317 # run from a trap, which shellcheck 0.9 does not follow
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
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$display_file" "$bus_file" "$logs"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# The skip: what could not be set up, with the last words of the one that refused.
cannot_set_up() {
    local words=${2:-}
    echo "Cannot set up: $1${words:+ ($words)}"
    exit 77
}
last_words() {
    tail -n 1 "$1" 2>/dev/null || true
}

# Xvfb picks a free display number itself and writes it to file descriptor 3. No reset when its
# last client leaves: a window manager connecting while a short-lived client (xprop below) leaves
# would be refused during the reset.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$display_file" 2>"$logs/xvfb" &
xvfb_pid=$!

for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null ||
        cannot_set_up "an X server, Xvfb did not start" "$(last_words "$logs/xvfb")"
    sleep 0.1
done
[ -s "$display_file" ] || cannot_set_up "an X server, Xvfb gave no display within 10 s"

DISPLAY=":$(head -n1 "$display_file")"
export DISPLAY
export QT_QPA_PLATFORM=xcb

# The session bus, forked into the background: it prints its address, then its process id.
dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 >"$bus_file" \
    2>"$logs/bus" || cannot_set_up "a session bus, dbus-daemon did not start" "$(last_words "$logs/bus")"
{ read -r bus_address && read -r bus_pid; } <"$bus_file" ||
    cannot_set_up "a session bus, dbus-daemon gave no address"
export DBUS_SESSION_BUS_ADDRESS=$bus_address

if [ -n "$window_manager" ]; then
    # The window manager stays off the accessibility bus: a GTK one (metacity, xfwm4) would
    # otherwise start it on this session bus and name it on the root window, where an AT-SPI
    # client looks first, so that a test's own accessibility bus would go unseen.
    case "$window_manager" in
        # No compositor: Xvfb has no GL, and screenshots should show the windows themselves.
        xfwm4) NO_AT_BRIDGE=1 xfwm4 --compositor=off >/dev/null 2>"$logs/wm" & ;;
        *) NO_AT_BRIDGE=1 "$window_manager" >/dev/null 2>"$logs/wm" & ;;
    esac
    wm_pid=$!
    # A window manager announces itself on the root window once it manages the screen.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null ||
            cannot_set_up "a window manager, $window_manager did not start" "$(last_words "$logs/wm")"
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        cannot_set_up "a window manager, $window_manager did not take the screen within 10 s"
fi

# In the background, so that a signal to this script reaches the traps at once.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
