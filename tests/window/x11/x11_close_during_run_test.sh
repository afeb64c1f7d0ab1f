#!/usr/bin/env bash
# The close mark "X" and the window manager's close (Alt+F4) end the real program at once while a
# query run waits for the network: against a host that accepts and never answers, and against a
# first row that takes 20 s. Each time the process must end with status 0 well before the fetch
# would; the time it took is printed.
# Usage: x11_close_during_run_test.sh <site-presence> <stand_in_engines>
#   (DISPLAY must name a screen with a window manager, as with-xvfb.sh --wm gives)
set -euo pipefail

# shellcheck source=stand_in_driver.sh
source "$(dirname "$0")/stand_in_driver.sh" "$@"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

for stall in silent slow-first-row; do
    for closing in close-mark alt-f4; do
        case "$stall" in
            silent) start_stand_in silent ;;
            slow-first-row) start_stand_in answer 1:20000 ;;
        esac
        start_program
        click_command1
        wait_for_requests 1
        read -r x y <<<"$(window_position "$wid")"
        xdotool mousemove $((x + 480)) $((y + 15))
        # The fetch is waiting for its answer by now.
        sleep 0.3
        # Timed from the release that completes the click, or from the key.
        case "$closing" in
            close-mark)
                xdotool mousedown 1
                started=$(now_ms)
                xdotool mouseup 1
                ;;
            # To the window the click gave the focus; the window manager takes the key.
            alt-f4)
                started=$(now_ms)
                xdotool key alt+F4
                ;;
        esac
        # The bound leaves room for a loaded machine; the fetch itself would wait 20 s or 30 s,
        # and the stop's own latency is held under half a second by the engine's tests.
        for _ in $(seq 250); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.02
        done
        kill -0 "$pid" 2>/dev/null && fail "$stall, $closing: the program still runs 5 s after the close"
        ended=$(now_ms)
        status=0
        wait "$pid" || status=$?
        pid=
        [ "$status" -eq 0 ] || fail "$stall, $closing: exit status $status"
        [ "$(requests_seen)" -eq 1 ] || fail "$stall, $closing: $(requests_seen) requests, expected 1"
        echo "$stall, $closing: the program ended $((ended - started)) ms after the close"
        stop_stand_in
    done
done
echo "PASS"
