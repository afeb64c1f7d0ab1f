#!/usr/bin/env bash
# Runs atspi_controls_test.py against the real program on a D-Bus session of its own, on which
# the accessibility bus starts when it is first asked for.
# Usage: x11_atspi_test.sh <site-presence> <Baidu host> <upgrade page> <banner page>
#   (DISPLAY must name an X screen, as with-xvfb.sh gives)
set -euo pipefail
# The system's Python, where the AT-SPI bindings of Debian's python3-gi are installed.
exec dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi_controls_test.py" "$@"
