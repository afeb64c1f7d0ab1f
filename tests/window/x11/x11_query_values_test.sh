#!/usr/bin/env bash
# Runs atspi_query_values_test.py against the real program and the stand-in engines on a D-Bus
# session and an accessibility bus of its own (on-accessibility-bus.sh).
# Usage: x11_query_values_test.sh <site-presence> <stand_in_engines>
#   (DISPLAY must name an X screen with a window manager, as with-xvfb.sh --wm gives)
set -euo pipefail
exec "$(dirname "$0")/on-accessibility-bus.sh" "$(dirname "$0")/atspi_query_values_test.py" "$@"
