#!/usr/bin/env bash
# The close mark "X" and the window manager's close (Alt+F4) end the real program at once while a
# query run waits for the network: against a host that accepts and never answers, against a
# first row that takes 20 s, and, with no proxy variable, while the proxy look-up waits for the
# configuration script that GNOME's settings name from a server that never answers. Each time the
# process must end with status 0 well before the fetch would; the time it took is printed.
# Usage: x11_close_during_run_test.sh <site-presence> <stand_in_engines>
#   (DISPLAY must name a screen with a window manager, as with-xvfb.sh --wm gives)
set -euo pipefail

# shellcheck source=stand_in_driver.sh
source "$(dirname "$0")/stand_in_driver.sh" "$@"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The program with no proxy variable, and GNOME's settings (in this session's own settings file)
# naming a configuration script at the stand-ins; sets pid and wid.
start_program_on_desktop_script() {
    export GSETTINGS_BACKEND=keyfile XDG_CURRENT_DESKTOP=GNOME DESKTOP_SESSION=gnome
    gsettings set org.gnome.system.proxy autoconfig-url "http://$stand_in_host/proxy.pac"
    gsettings set org.gnome.system.proxy mode auto
    env -u no_proxy -u NO_PROXY -u all_proxy -u ALL_PROXY -u https_proxy -u HTTPS_PROXY \
        -u http_proxy -u HTTP_PROXY "$program" &
    pid=$!
    wid=$(wait_for_window "$pid")
    unset GSETTINGS_BACKEND XDG_CURRENT_DESKTOP DESKTOP_SESSION
}

# On a fresh X server a window manager's first key binding sometimes misses its first press
# (openbox, a few times in a hundred on a loaded machine: the window keeps the focus and a second
# Alt+F4 closes it). The key path is warmed up first, untimed, on a program that runs no query;
# the timed closes below each get one press.
start_stand_in answer
start_program
click_domain_edit
for _ in $(seq 10); do
    xdotool key alt+F4
    for _ in $(seq 25); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.02
    done
done
kill -0 "$pid" 2>/dev/null && fail "warm-up: Alt+F4 did not close the idle program"
wait "$pid" || true
pid=
stop_stand_in

for stall in silent slow-first-row silent-proxy-script; do
    for closing in close-mark alt-f4; do
        case "$stall" in
            silent) start_stand_in silent ;;
            slow-first-row) start_stand_in answer 1:20000 ;;
            silent-proxy-script) start_stand_in silent ;;
        esac
        if [ "$stall" = silent-proxy-script ]; then
            start_program_on_desktop_script
        else
            start_program
        fi
        click_query_button
        # The first request, or the look-up's request for the script.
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
        # The look-ups ask for the script side by side, each once.
        if [ "$stall" = silent-proxy-script ]; then
            [ "$(requests_seen)" -ge 1 ] || fail "$stall, $closing: the script was not asked for"
        else
            [ "$(requests_seen)" -eq 1 ] || fail "$stall, $closing: $(requests_seen) requests, expected 1"
        fi
        echo "$stall, $closing: the program ended $((ended - started)) ms after the close"
        stop_stand_in
    done
done
echo "PASS"
