#!/usr/bin/env bash
# Runs atspi_controls_test.py against the real program on a D-Bus session of its own, on which
# the accessibility bus starts when it is first asked for.
# Usage: x11_atspi_test.sh <site-presence> <Baidu host> <upgrade page> <banner page>
#   (DISPLAY must name an X screen, as with-xvfb.sh gives)
set -euo pipefail
# A session bus that cannot be made is the machine's refusal, not the program's fault: the skip.
if ! words=$(dbus-run-session -- true 2>&1); then
    echo "Cannot set up: a session bus, dbus-run-session failed${words:+ ($(tail -n 1 <<<"$words"))}"
    exit 77
fi
# The system's Python, where the AT-SPI bindings of Debian's python3-gi are installed.
exec dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi_controls_test.py" "$@"
