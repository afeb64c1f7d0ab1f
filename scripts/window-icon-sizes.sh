#!/usr/bin/env bash
# Starts PROGRAM on the session's X server, prints each size its window's icon holds, WIDTHxHEIGHT
# one a line, and ends it; prints nothing when no window shows within 20 s.
#   scripts/window-icon-sizes.sh PROGRAM
set -uo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
"$1" &
program=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" | head -n 1)
if [ -n "$window" ]; then
    # The property holds, for each image, its width, its height and then its pixels.
    xprop -len 4194304 -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
        sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n' |
        awk 'skip > 0 { skip--; next } !w { w = $1; next } { print w "x" $1; skip = w * $1; w = 0 }'
fi
kill "$program"
