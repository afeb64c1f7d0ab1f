#!/usr/bin/env bash
# Drives the real program on an X server with xdotool and checks what the desktop's opener gets
# when baiduIndexedPages is clicked: a recording xdg-open placed first on PATH must receive the URL
# of the Baidu row as one single argument, once per click, for the text in the box at that moment; a
# double click on baiduIndexedPages, upgradeLink or banner is one click.
# Typing at start, with no click before, must reach the box: the window holds the keyboard focus.
# Then, with no opener on PATH at all, a click shows the failure notice and the program lives on.
# Usage: x11_links_test.sh <path to site-presence> <Baidu host, upgrade page and banner page the
#   program was built with>
#   (DISPLAY must name a 1024x768 screen, as with-xvfb.sh gives, with or without a window manager)
set -euo pipefail

program=${1:?usage: $0 <site-presence> <baidu host> <upgrade page> <banner page>}
baidu_host=${2:?usage: $0 <site-presence> <baidu host> <upgrade page> <banner page>}
upgrade=${3:?usage: $0 <site-presence> <baidu host> <upgrade page> <banner page>}
banner=${4:?usage: $0 <site-presence> <baidu host> <upgrade page> <banner page>}
export QT_QPA_PLATFORM=xcb

# No desktop session: the opener is found on PATH, not through a desktop's own launcher.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
    GNOME_DESKTOP_SESSION_ID BROWSER DEFAULT_BROWSER SNAP

# shellcheck source=x11_driver.sh
source "$(dirname "$0")/x11_driver.sh"

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The recording opener: per call, its argument count, then each argument on a line of its own.
mkdir "$work/bin" "$work/empty"
record="$work/opened.txt"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
{ echo "\$#"; for argument in "\$@"; do printf '%s\n' "\$argument"; done; } >>"$record"
EOF
chmod +x "$work/bin/xdg-open"

# Starts the program with the given PATH and waits (bounded) for its window; sets pid and wid.
start() {
    PATH="$1" "$program" &
    pid=$!
    wid=$(wait_for_window "$pid")
}

stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}


click_baidu_indexed_pages() { click_at 112 124; }

# Waits (bounded) until the record holds $1 lines.
wait_for_lines() {
    for _ in $(seq 100); do
        [ -f "$record" ] && [ "$(wc -l <"$record")" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "the opener was not called as expected; record: $(cat "$record" 2>/dev/null)"
}

row1="http://$baidu_host/s?wd=site%3A"
# The hint text "不要输入http://" as the fetch sends it: its UTF-8 bytes percent-encoded.
hint='%E4%B8%8D%E8%A6%81%E8%BE%93%E5%85%A5http://'

start "$work/bin:$PATH"

# With the hint still in the box, before any query.
click_baidu_indexed_pages
wait_for_lines 2
expected=$(printf '1\n%s' "${row1}${hint}")
[ "$(cat "$record")" = "$expected" ] || fail "first click: got '$(cat "$record")', expected '$expected'"
stop

# Started afresh, nothing clicked and the pointer away from the window: the keyboard focus is on
# queryButton at once, so Tab takes it to domainEdit, which selects its hint, and what is typed
# replaces the hint. Real key events (not sent to the window) reach the window only through that
# focus. Then two clicks: two launches, each with the one encoded URL for the new text.
start "$work/bin:$PATH"
pointer_off_the_window
expect_keyboard_focus "$wid"
xdotool key Tab
xdotool type --delay 20 'my site.com'
sleep 0.3
click_baidu_indexed_pages
wait_for_lines 4
# Further apart than a double click, so this is a click of its own.
sleep 0.6
click_baidu_indexed_pages
wait_for_lines 6
expected=$(printf '1\n%s\n1\n%s\n1\n%s' "${row1}${hint}" "${row1}my%20site.com" "${row1}my%20site.com")
[ "$(cat "$record")" = "$expected" ] || fail "typed domain: got '$(cat "$record")', expected '$expected'"

# A double click, on a count and on the two fixed links, launches once each.
double_click_at() {
    local x y
    read -r x y <<<"$(window_position "$wid")"
    xdotool mousemove $((x + $1)) $((y + $2)) click --repeat 2 --delay 80 1
}
sleep 0.6
double_click_at 112 124
wait_for_lines 8
double_click_at 420 17
wait_for_lines 10
double_click_at 250 220
wait_for_lines 12
sleep 1
expected=$(printf '%s\n1\n%s\n1\n%s\n1\n%s' "$expected" "${row1}my%20site.com" "$upgrade" "$banner")
[ "$(cat "$record")" = "$expected" ] ||
    fail "double clicks: got '$(cat "$record")', expected '$expected'"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the clicks"
stop

# No opener anywhere on PATH: the click shows the notice as a second window and the program goes
# on; nothing reaches the record.
start "$work/empty"
click_baidu_indexed_pages
windows=0
for _ in $(seq 100); do
    windows=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l || true)
    [ "$windows" -ge 2 ] && break
    sleep 0.1
done
[ "$windows" -ge 2 ] || fail "no notice appeared after a failed launch"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended after a failed launch"
[ "$(wc -l <"$record")" -eq 12 ] || fail "the opener was called without being on PATH"
stop

echo "PASS"
