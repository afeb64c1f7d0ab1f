#!/usr/bin/env bash
# Runs atspi_controls_test.py against the real program on a D-Bus session and an
# accessibility bus of its own (on-accessibility-bus.sh).
# Usage: x11_atspi_test.sh <site-presence> <Baidu host> <upgrade page> <banner page>
#   (DISPLAY must name an X screen, as with-xvfb.sh gives)
set -euo pipefail
exec "$(dirname "$0")/on-accessibility-bus.sh" "$(dirname "$0")/atspi_controls_test.py" "$@"
