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
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y"
}

# Left click at point ($1,$2) of the window whose id is in $wid.
click_at() {
    local x y
    read -r x y <<<"$(window_position "$wid")"
    # No --sync: it would wait for a motion that never comes when the pointer is already there.
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
}
