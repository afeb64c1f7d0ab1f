# shellcheck shell=bash
# Helpers for the scripts that drive the real program on an X server with xdotool.
# Sourced, not run. Every wait is bounded.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints the id of the visible top-level window of process $1 once it is there.
wait_for_window() {
    local wid
    for _ in $(seq 100); do
        wid=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1 || true)
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        sleep 0.1
    done
    fail "the window did not appear"
}

# Prints "X Y" of window $1's top-left corner as the X server has it.
window_position() {
    # shellcheck disable=SC2034 # all that --shell sets, kept local; only some are read
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y"
}

# Waits (bounded) until window $1 holds the X keyboard focus.
expect_keyboard_focus() {
    local focused
    for _ in $(seq 50); do
        focused=$(xdotool getwindowfocus 2>/dev/null || true)
        [ "$focused" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the keyboard focus is on window $focused, not on the program's window $1"
}

# Puts the pointer on the screen's bottom right corner, away from the program's window, so that
# keys reach the window only through the keyboard focus, never by the pointer's place.
pointer_off_the_window() {
    xdotool mousemove 1023 767
    for _ in $(seq 50); do
        xdotool getmouselocation | grep -q '^x:1023 y:767 ' && return 0
        sleep 0.1
    done
    fail "the pointer did not reach the screen's corner"
}

# The window manager on the display: its name as it announces itself, or empty when none runs.
window_manager_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*' || true)
    [ -n "$check" ] || return 0
    xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p'
}

# Left click at point ($1,$2) of the window whose id is in $wid.
click_at() {
    local x y
    read -r x y <<<"$(window_position "$wid")"
    # No --sync: it would wait for a motion that never comes when the pointer is already there.
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
}
