#!/usr/bin/env bash
# In a fresh root: the README's ./run.sh on an X server of its own, until the program's window is
# mapped; the screen is then saved as /tmp/window.png. The X tools are there: ./test.sh
# installed them. run.sh builds first, then becomes the program. Run from the clone's top folder.
#   scripts/fresh-root/run-sh.sh
set -uo pipefail
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
exec 3>/tmp/display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null &
for _ in $(seq 100); do [ -s /tmp/display ] && break; sleep 0.1; done
DISPLAY=:$(head -n 1 /tmp/display)
export DISPLAY
./run.sh >/tmp/run.log 2>&1 &
program=$!
while kill -0 "$program" 2>/dev/null; do
    window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
        xdotool getwindowgeometry "$window"
        import -window root /tmp/window.png
        kill "$program"
        exit 0
    fi
    sleep 1
done
tail -n 40 /tmp/run.log
echo "./run.sh ended without showing a window"
exit 1
