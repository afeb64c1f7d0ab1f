#!/usr/bin/env bash
# Drives the real program on an X server with xdotool: moving by the window's own surface, the
# snap after the release, a press on a control that must not move the window, and the close mark;
# first of all, that the window holds the keyboard focus as soon as it appears.
# Usage: x11_behaviour_test.sh <path to site-presence>   (DISPLAY must name a 1024x768 screen, as
# with-xvfb.sh gives, with or without a window manager)
set -euo pipefail

program=${1:?usage: $0 <site-presence>}
export QT_QPA_PLATFORM=xcb

# shellcheck source=x11_driver.sh
source "$(dirname "$0")/x11_driver.sh"

"$program" &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

wid=$(wait_for_window "$pid")
position() { window_position "$wid"; }

# Focused at once, with no click and the pointer away from the window.
pointer_off_the_window
expect_keyboard_focus "$wid"

# Waits (bounded) until the window stands at "$1 $2"; fails with the position it has.
expect_position() {
    local now
    for _ in $(seq 50); do
        now=$(position)
        [ "$now" = "$1 $2" ] && return 0
        sleep 0.1
    done
    fail "$3: window at $now, expected $1 $2"
}

# Presses the left button at window point ($1,$2), moves the pointer by ($3,$4) in a few steps
# and releases it there.
drag() {
    local x y
    read -r x y <<<"$(position)"
    local from_x=$((x + $1)) from_y=$((y + $2))
    xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
    for step in 1 2 3 4; do
        xdotool mousemove --sync $((from_x + $3 * step / 4)) $((from_y + $4 * step / 4))
    done
    xdotool mouseup 1
}

read -r x0 y0 <<<"$(position)"
geometry=$(xdotool getwindowgeometry --shell "$wid")
grep -qx 'WIDTH=499' <<<"$geometry" || fail "window width: $geometry"
grep -qx 'HEIGHT=242' <<<"$geometry" || fail "window height: $geometry"

# A press on the empty label baiduIndexedPages must not move the window; the drag on the grid's
# header row after it must. X delivers the two in order, so the final position shows both.
drag 110 125 150 150
drag 40 90 100 200
expect_position $((x0 + 100)) $((y0 + 200)) "label press, then a drag on the header row"

# By the title strip until more than a tenth lies past the right edge and the bottom edge:
# pulled back against both edges (1024 - 499, 768 - 242).
read -r x y <<<"$(position)"
drag 200 15 $((600 - x)) $((600 - y))
expect_position 525 526 "dropped past the right and bottom edges"

# By the header row until a tenth lies before the left and the top edge: put at 0 on both.
read -r x y <<<"$(position)"
drag 200 90 $((-60 - x)) $((-30 - y))
expect_position 0 0 "dropped before the left and top edges"

# Less than a tenth before the left edge: stays where it was dropped (and closeMark on the screen).
# Metacity keeps a window that its program moves wholly on the screen, so there it stands at 0.
read -r x y <<<"$(position)"
drag 200 15 $((-40 - x)) $((100 - y))
if [ "$(window_manager_name)" = Metacity ]; then
    expect_position 0 100 "dropped with less than a tenth outside, kept on the screen by Metacity"
else
    expect_position -40 100 "dropped with less than a tenth outside"
fi

# A click on the close mark ends the process at once, with status 0.
read -r x y <<<"$(position)"
xdotool mousemove --sync $((x + 480)) $((y + 15)) click 1
for _ in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs 3 s after the click on closeMark"
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "exit status $status after the click on closeMark"
echo "PASS"
