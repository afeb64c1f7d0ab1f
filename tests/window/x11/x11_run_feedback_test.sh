#!/usr/bin/env bash
# Runs atspi_run_feedback_test.py against the real program and the stand-in engines on a D-Bus
# session and an accessibility bus of its own (on-accessibility-bus.sh).
# Usage: x11_run_feedback_test.sh <site-presence> <stand_in_engines> [--todays-engines]
#   (DISPLAY must name an X screen with a window manager, as with-xvfb.sh --wm gives)
set -euo pipefail
exec "$(dirname "$0")/on-accessibility-bus.sh" "$(dirname "$0")/atspi_run_feedback_test.py" "$@"
