#!/usr/bin/env bash
# Runs atspi_query_values_test.py against the real program and the stand-in engines on a D-Bus
# session of its own, on which the accessibility bus starts when it is first asked for.
# Usage: x11_query_values_test.sh <site-presence> <stand_in_engines>
#   (DISPLAY must name an X screen with a window manager, as with-xvfb.sh --wm gives)
set -euo pipefail
# The system's Python, where the AT-SPI bindings of Debian's python3-gi are installed.
exec dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi_query_values_test.py" "$@"
