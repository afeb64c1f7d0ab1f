#!/usr/bin/env bash
# The real Windows program under Wine, installed by its installer into a fresh prefix on a private
# Xvfb under openbox, driven with xdotool:
# - its window appears at 499 x 242 without a frame, and shows the background picture and the
#   banner where no control lies (result labels are empty at start);
# - a domain typed into the box and Enter send the twelve requests, in the query table's order, to
#   the stand-in engines (the program's HTTP proxy: libcurl's http_proxy, passed by Wine from the
#   environment), and each of the thirteen result labels then shows text in its own colour;
# - a click on the Baidu count hands the row's URL to the desktop's opener (Wine's winebrowser
#   calls xdg-open: a recording one stands first on PATH);
# - a press and drag on the surface moves the window; dropped a tenth past the screen's left edge,
#   the snap pulls it back to 0;
# - "X" ends the process at once with status 0; the uninstaller then removes the program.
#   program_test.sh INSTALLER STAND_IN_ENGINES [SCREENSHOT_DIR]
# STAND_IN_ENGINES is the build machine's tests/window/stand_in_engines; SCREENSHOT_DIR keeps the
# window's pictures before and after the query.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -z "${WINEPREFIX:-}" ]; then
    "$root/scripts/install-deps.sh" windows || exit 1
    exec "$here/wine-session.sh" "$0" "$@"
fi
if [ $# -lt 2 ] || [ ! -f "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 INSTALLER STAND_IN_ENGINES [SCREENSHOT_DIR]" >&2
    exit 2
fi
installer=$(realpath "$1")
engines=$(realpath "$2")
keep=${3:+$(realpath "$3")}

# shellcheck source=wine_driver.sh
source "$here/wine_driver.sh"
work=$WINE_SESSION_WORK
product_name=$(sed -n 's/^Name=//p' "$root/packaging/site-presence.desktop")
program_dir="$WINEPREFIX/drive_c/Program Files/$product_name"
background=$root/assets/window-background.jpg
banner=$root/assets/banner.gif

stand_in_pid=
program_pid=
# shellcheck disable=SC2317 # run from a trap, which shellcheck 0.9 does not follow
cleanup_program() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$stand_in_pid" ] && kill "$stand_in_pid" 2>/dev/null
}
trap cleanup_program EXIT

check "the silent install ends with status 0 within 120 s" wine_within 120 "$installer" /S
settle
check "the installer installs site-presence.exe" test -s "$program_dir/site-presence.exe"
[ "$failed" -eq 0 ] || finish

# The stand-in engines, logging each request's target.
log=$work/requests.log
start_stand_in_engines "$engines" "$log"
check "the stand-in engines listen on 127.0.0.1" test -n "$stand_in_host"
[ "$failed" -eq 0 ] || finish

# The recording opener: per call, its argument count, then each argument on a line of its own.
mkdir -p "$work/bin"
record=$work/opened.txt
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
{ echo "\$#"; for argument in "\$@"; do printf '%s\n' "\$argument"; done; } >>"$record"
EOF
chmod +x "$work/bin/xdg-open"

# Started as the Start menu entry starts it, by its installed path; status 0 is Wine's only
# word for a program that could not start, so the window must show.
PATH="$work/bin:$PATH" http_proxy="http://$stand_in_host" \
    wine "C:\\Program Files\\$product_name\\site-presence.exe" >/dev/null 2>&1 &
program_pid=$!
wid=$(wait_for_program_window site-presence.exe)
check "the window appears" test -n "$wid"
[ "$failed" -eq 0 ] || finish
sleep 1 # the first paint

read -r x y width height <<<"$(window_geometry "$wid")"
check "the window measures 499 x 242 (${width} x ${height})" test "$width $height" = "499 242"
# No frame: the window asks for no decoration (Motif hints, decorations 0), and openbox's frame
# around it has no border or title bar.
check "the window asks for no frame" \
    window_property_holds "$wid" _MOTIF_WM_HINTS "= 0x[0-9a-f]*[2367abef], 0x[0-9a-f]+, 0x0,"
check "the window manager gives it no frame (extents $(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //'))" \
    window_property_holds "$wid" _NET_FRAME_EXTENTS "= 0, 0, 0, 0$"
check "no task bar button (skip-taskbar state)" \
    window_property_holds "$wid" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR

# The window's picture, as the X server shows it.
shot() { import -window root -crop "499x242+$x+$y" +repage "$1"; }
shot "$work/start.png"
[ -n "$keep" ] && cp "$work/start.png" "$keep/windows-start.png"

# Pixels that differ from the drawing by more than the fuzz, among those of the region
# WxH+X+Y of the window and of the picture at offset (PX,PY): area_difference SHOT PICTURE
# GEOMETRY PX PY. The fuzz, 6 % (15 of 255 levels), covers two JPEG decoders' rounding; a
# misplaced, scaled or missing picture differs by far more than that over most of a region.
area_difference() {
    local geometry=$3 w h gx gy
    IFS='x+' read -r w h gx gy <<<"$geometry"
    convert "$1" -crop "${w}x${h}+${gx}+${gy}" +repage "$work/shown.png"
    convert "$2"'[0]' -crop "${w}x${h}+$((gx - $4))+$((gy - $5))" +repage "$work/drawn.png"
    compare -metric AE -fuzz 6% "$work/shown.png" "$work/drawn.png" null: 2>&1 | cut -d' ' -f1
}
# The background picture where no control covers it at start: the title strip left of "点击升级"
# and the body and grid below the text box and button, with the empty result labels and the
# bottom bar; and the banner in its box.
for region in "390x40+0+0:title strip" "499x15+0+25:strip under the title" \
              "499x133+0+66:grid and bottom bar" "140x30+0+36:input caption" \
              "497x41+0+200:banner"; do
    geometry=${region%%:*}
    name=${region#*:}
    if [ "$name" = banner ]; then
        different=$(area_difference "$work/start.png" "$banner" "$geometry" 0 200)
    else
        different=$(area_difference "$work/start.png" "$background" "$geometry" 0 0)
    fi
    IFS='x+' read -r w h _ _ <<<"$geometry"
    # At most 1 % of the region's pixels may differ.
    check "the $name shows its picture ($different of $((w * h)) pixels differ)" \
        test "${different%.*}" -le $((w * h / 100))
done

# The query.
query_example_com "$wid" "$log"
expected=$(sed -nE 's/^ *\{Role::[A-Za-z]+, *"([^"]*)".*/\1example.com/p' "$root/engine/query/query_table.cpp")
got=$(sed -E 's|^https?://[^/]*||' "$log")
check "Enter sends the twelve requests in the query table's order" test "$got" = "$expected"
[ "$got" = "$expected" ] || printf '     got:\n%s\n' "$got"
shot "$work/after-query.png"
[ -n "$keep" ] && cp "$work/after-query.png" "$keep/windows-after-query.png"

# Each label's box, from the window's layout: name, geometry, ink. baiduSnapshotLine's last row is
# the banner's.
while read -r name geometry ink; do
    before=$(pixels_in_ink "$work/start.png" "$geometry" "$ink")
    count=$(pixels_in_ink "$work/after-query.png" "$geometry" "$ink")
    check "$name shows text in $ink ($count pixels, $before before the query)" \
        test "$count" -ge $((before + 8))
done <<'EOF'
baiduIndexedPages 65x25+80+112 blue
googleIndexedPages 65x25+152+112 blue
yahooIndexedPages 65x25+216+112 blue
sogouIndexedPages 65x25+288+112 blue
sosoIndexedPages 65x25+360+112 blue
baiduBacklinks 65x25+80+144 red
googleBacklinks 65x25+152+144 red
yahooBacklinks 65x25+216+144 red
sogouBacklinks 65x25+288+144 red
sosoBacklinks 65x25+360+144 red
pageRank 89x14+72+181 red
alexaRank 71x13+208+181 black
baiduSnapshotLine 129x16+360+184 black
EOF

# A click on the Baidu count: the opener gets the row's URL as one argument.
click_in "$wid" 112 124
for _ in $(seq 100); do
    [ -s "$record" ] && [ "$(wc -l <"$record")" -ge 2 ] && break
    sleep 0.1
done
row1="http://$(sed -n 1p <<<"$expected" | sed 's|example.com$||; s|^|www.baidu.com|')example.com"
check "a click on baiduIndexedPages opens $row1 through xdg-open" \
    test "$(cat "$record" 2>/dev/null)" = "$(printf '1\n%s' "$row1")"
[ -s "$record" ] && printf '     opener got: %s\n' "$(tr '\n' ' ' <"$record")"

# A press on the title strip and a drag by (-150, +100) moves the window by that much.
drag() { # drag DX DY: from the title strip's point (330, 20)
    local sx=$((x + 330)) sy=$((y + 20)) step
    xdotool mousemove "$sx" "$sy" mousedown 1
    # The system's move loop starts once the press has reached the program; motion made before
    # that (by a busy machine's late delivery, never by a hand) would not move the window.
    sleep 0.5
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + $1 * step / 10)) $((sy + $2 * step / 10))
        sleep 0.1
    done
    # The move loop follows the last motion before the release.
    sleep 0.3
    xdotool mouseup 1
    sleep 0.7
    read -r x y _ _ <<<"$(window_geometry "$wid")"
}
old_x=$x old_y=$y
drag -150 100
check "a drag on the surface moves the window by (-150, +100) (from $old_x,$old_y to $x,$y)" \
    test "$((x - old_x)) $((y - old_y))" = "-150 100"
# Dropped with 120 px (a quarter) past the left edge, it is pulled back to 0.
drag $((-x - 120)) 0
check "dropped 120 px past the left edge, the snap pulls it back to x 0 (at $x,$y)" test "$x" -eq 0

# "X" ends it at once, with status 0.
click_in "$wid" 480 16
started=$(date +%s%N)
wait_for_end "$program_pid" 50
ended=$(( ($(date +%s%N) - started) / 1000000 ))
status=0
wait "$program_pid" 2>/dev/null || status=$?
check "\"X\" ends the program at once (in ${ended} ms), with status 0 (status $status)" \
    test "$status" -eq 0 -a "$ended" -lt 3000
program_pid=
settle

check "the uninstaller's /S returns with status 0 within 120 s" \
    wine_within 120 "$program_dir/uninstall.exe" /S
settle
check "the uninstaller removes the program" test ! -e "$program_dir"
finish
