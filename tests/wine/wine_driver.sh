# shellcheck shell=bash
# Helpers for the scripts that drive the Windows program under Wine, inside a session of
# wine-session.sh. Sourced, not run. Every wait is bounded.

passed=0
failed=0
check() { # check NAME COMMAND...: one line per check
    local name=$1
    shift
    if "$@"; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}
# What the checks ask of a file, a window or a process (each a command for check).
#   is_64_bit_windows_program FILE
is_64_bit_windows_program() { file -b "$1" | grep -q "^PE32+ executable (GUI) x86-64"; }
#   window_property_holds WINDOW PROPERTY PATTERN: the X property's value matches the ERE.
window_property_holds() { xprop -id "$1" "$2" | grep -Eq "$3"; }
#   has_ended PID
has_ended() { ! kill -0 "$1" 2>/dev/null; }
#   lacks TEXT FILE: FILE does not hold TEXT (fixed, in any case).
lacks() { ! grep -qiF "$1" "$2"; }
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# Every Wine process of the prefix ended, the registry written out; a failed check when they have
# not ended within 120 s.
settle() {
    timeout --kill-after=10 120 wineserver -w ||
        check "every Wine process of the prefix ended within 120 s" false
}

# wine_within SECONDS ARGUMENTS...: wine with the arguments, its output kept from the test's, and
# stopped (status 124) when it has not ended within SECONDS.
wine_within() {
    local limit=$1
    shift
    timeout --kill-after=10 "$limit" wine "$@" >/dev/null 2>&1
}

# Prints the id of the visible window of the Windows program file named $1 (site-presence.exe)
# once it is mapped; prints nothing after $2 tenths of a second (default 300). Wine names the
# X window's class after the program file.
wait_for_program_window() {
    local wid
    for _ in $(seq "${2:-300}"); do
        wid=$(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        sleep 0.1
    done
}

# Prints "X Y WIDTH HEIGHT" of window $1 as the X server has it.
window_geometry() {
    # shellcheck disable=SC2034 # all that --shell sets, kept local; only some are read
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Left click at point ($2,$3) of window $1.
click_in() {
    local x y _
    read -r x y _ <<<"$(window_geometry "$1")"
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
}

# Waits (bounded, $2 tenths of a second, default 100) until process $1 has ended; true if it did.
wait_for_end() {
    for _ in $(seq "${2:-100}"); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Pixels of region WxH+X+Y of the picture in ink blue, red or black: clearly more of the one
# channel than of the others (blue, red), or dark (black: under two thirds of the light bar's
# brightness). The cells and the bar are light grey.
pixels_in_ink() {
    convert "$1" -crop "$2" +repage -depth 8 txt:- |
        sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | awk -v ink="$3" '
        { r = $1; g = $2; b = $3
                 if (ink == "blue" && b - (r > g ? r : g) > 40) n++
                 if (ink == "red" && r - (g > b ? g : b) > 40) n++
                 if (ink == "black" && r + g + b < 450) n++ }
        END { print n + 0 }'
}

# Starts the stand-in engines ($1, the build machine's tests/window/stand_in_engines) logging each
# request's target to $2; sets stand_in_pid, and stand_in_host to the host and port they listen
# on (empty when they did not start within 5 s).
start_stand_in_engines() {
    "$1" "$2" answer >"$WINE_SESSION_WORK/announced" &
    # shellcheck disable=SC2034 # for the scripts that source this file
    stand_in_pid=$!
    for _ in $(seq 100); do
        [ -s "$WINE_SESSION_WORK/announced" ] && break
        sleep 0.05
    done
    # shellcheck disable=SC2034 # for the scripts that source this file
    stand_in_host=$(head -n 1 "$WINE_SESSION_WORK/announced")
}

# Types example.com into the text box of the program's window $1 and presses Enter; waits (at most
# 20 s) until the request log $2 holds the twelve requests, and a second for the last labels.
query_example_com() {
    click_in "$1" 240 52
    xdotool type --delay 30 example.com
    xdotool key Return
    for _ in $(seq 200); do
        [ "$(wc -l <"$2")" -ge 12 ] && break
        sleep 0.1
    done
    sleep 1
}
