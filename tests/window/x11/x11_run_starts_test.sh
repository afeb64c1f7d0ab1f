#!/usr/bin/env bash
# Impatient presses during a query run of the real program: Enter pressed twenty times in the text
# box and three clicks on the query button while the first row takes 2 s start no further run;
# what else is typed meanwhile reaches the box after the run. A press after the run starts the
# next one.
# Usage: x11_run_starts_test.sh <site-presence> <stand_in_engines>
#   (DISPLAY must name a screen with a window manager, as with-xvfb.sh --wm gives)
set -euo pipefail

# shellcheck source=stand_in_driver.sh
source "$(dirname "$0")/stand_in_driver.sh" "$@"

# The text in domainEdit, read through the clipboard.
domain_edit_content() {
    click_domain_edit
    xdotool key ctrl+a ctrl+c
    sleep 0.2
    timeout 5 xclip -out -selection clipboard
}

start_stand_in answer 1:2000
start_program

# The first click into the box removes the hint; then a domain and Enter.
click_domain_edit
xdotool type --delay 20 example.com
xdotool key Return
wait_for_requests 1

# While row 1 is held: Enter nineteen more times, more text, three clicks on queryButton.
for _ in $(seq 19); do
    xdotool key Return
done
xdotool type --delay 20 /x
for _ in 1 2 3; do
    click_query_button
    sleep 0.15
done
[ "$(requests_seen)" -eq 1 ] || fail "the first row was not held: $(requests_seen) requests"

# One run, and no other after it.
wait_for_requests 12 100
sleep 1.5
[ "$(requests_seen)" -eq 12 ] || fail "$(requests_seen) requests after the presses, expected 12"
while read -r target; do
    [[ "$target" == *example.com ]] || fail "a request of the run for another domain: $target"
done <"$stand_in_log"
# The typing made during the run arrived after it, in order.
content=$(domain_edit_content)
[ "$content" = example.com/x ] || fail "domainEdit holds '$content', expected 'example.com/x'"

# Enter after the run starts a run, for the box as it is now.
xdotool key End Return
wait_for_requests 24 100
sleep 0.5
[ "$(requests_seen)" -eq 24 ] || fail "$(requests_seen) requests after one more Enter, expected 24"
tail -n 12 "$stand_in_log" | grep -qv 'example\.com/x$' && fail "the second run is not for example.com/x"
echo "PASS"
