#!/usr/bin/env bash
# A domain pasted into the real program's text box with a line break or a tab after it or in it:
# the box keeps one line without control characters, and Enter then sends the query for it. Pasted
# with Ctrl+V from the clipboard and with the middle button from the primary selection.
# Usage: x11_paste_test.sh <site-presence> <stand_in_engines>
#   (DISPLAY must name a screen with a window manager, as with-xvfb.sh --wm gives)
set -euo pipefail

# shellcheck source=stand_in_driver.sh
source "$(dirname "$0")/stand_in_driver.sh" "$@"

selection_owner=
stop_also() {
    [ -z "$selection_owner" ] || kill "$selection_owner" 2>/dev/null || true
}

# Offers $2 (printf format) as the X selection $1 until the next call.
offer() {
    [ -z "$selection_owner" ] || kill "$selection_owner" 2>/dev/null || true
    # shellcheck disable=SC2059 # $2 is a printf format, as offer() is called
    printf "$2" | xclip -quiet -selection "$1" 2>/dev/null &
    selection_owner=$!
    sleep 0.3
}

row1="http://www.baidu.com/s?wd=site%3A"

start_stand_in answer
# selection | what is offered | what domainEdit then holds, as row 1's URL ends
cases=(
    "clipboard|example.com\n|example.com"
    "clipboard|example.com\r\nsecond.example.com\r\n|example.com"
    "clipboard|exam\tple.com|example.com"
    "primary|example.com\n|example.com"
    "primary|\tmy site.com\r\n|my%20site.com"
)
for case in "${cases[@]}"; do
    IFS='|' read -r selection offered expected <<<"$case"
    start_program
    seen=$(requests_seen)
    offer "$selection" "$offered"
    # The first click into the box removes the hint.
    click_domain_edit
    case "$selection" in
        clipboard) xdotool key ctrl+v ;;
        primary) xdotool click 2 ;;
    esac
    xdotool key Return
    wait_for_requests $((seen + 12))
    first=$(sed -n "$((seen + 1))p" "$stand_in_log")
    [ "$first" = "$row1$expected" ] ||
        fail "pasted '$offered' from the $selection: row 1 went to '$first', expected '$row1$expected'"
    stop_program
done
echo "PASS"
