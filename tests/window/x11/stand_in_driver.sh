# shellcheck shell=bash
# Helpers for the scripts that drive the real program against the stand-in engines: the program
# takes the stand-ins for its HTTP proxy, so its requests for the engines' real hosts arrive on
# 127.0.0.1 and none leaves the machine. Sourced with the script's two arguments, not run:
#   source stand_in_driver.sh <site-presence> <stand_in_engines>
# sets `program` and `engines`, and stops what it started when the script exits (a script with
# more to stop defines `stop_also`). Every wait is bounded.

program=${1:?usage: $0 <site-presence> <stand_in_engines>}
engines=${2:?usage: $0 <site-presence> <stand_in_engines>}
export QT_QPA_PLATFORM=xcb

# shellcheck source=x11_driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_driver.sh"

stand_in_pid=
stand_in_log=
stand_in_host=
pid=
wid=

# Starts the stand-ins with a fresh log; the arguments are their mode and its arguments. Sets
# stand_in_pid, stand_in_log and stand_in_host.
start_stand_in() {
    stand_in_log=$(mktemp)
    local announced
    announced=$(mktemp)
    "$engines" "$stand_in_log" "$@" >"$announced" &
    stand_in_pid=$!
    for _ in $(seq 100); do
        [ -s "$announced" ] && break
        sleep 0.05
    done
    stand_in_host=$(head -n 1 "$announced")
    rm -f "$announced"
    [ -n "$stand_in_host" ] || fail "the stand-in engines did not start"
}

stop_stand_in() {
    if [ -n "$stand_in_pid" ]; then
        kill "$stand_in_pid" 2>/dev/null || true
        wait "$stand_in_pid" 2>/dev/null || true
    fi
    rm -f "$stand_in_log"
    stand_in_pid=
}

# Lines in the stand-ins' log: requests (or connections, when silent) so far.
requests_seen() {
    wc -l <"$stand_in_log"
}

# Waits until the log holds at least $1 lines; fails after $2 tenths of a second (default 100).
wait_for_requests() {
    for _ in $(seq "${2:-100}"); do
        [ "$(requests_seen)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "expected $1 requests, the stand-ins saw $(requests_seen)"
}

# Starts the program with the stand-ins as its proxy and waits for its window; sets pid and wid.
start_program() {
    env -u no_proxy -u NO_PROXY -u all_proxy -u ALL_PROXY -u https_proxy -u HTTPS_PROXY \
        http_proxy="http://$stand_in_host" "$program" &
    pid=$!
    wid=$(wait_for_window "$pid")
}

stop_program() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    pid=
}

stop_also() { :; }
cleanup() {
    stop_also
    stop_program
    stop_stand_in
}
trap cleanup EXIT

click_query_button() { click_at 384 52; }
click_domain_edit() { click_at 240 52; }
