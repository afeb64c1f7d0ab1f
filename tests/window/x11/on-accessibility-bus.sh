#!/usr/bin/env bash
# Runs an AT-SPI client script with the system's Python (where Debian's python3-gi and its AT-SPI
# bindings are) on a D-Bus session of its own, whose accessibility bus is started first, as a
# screen reader's first call starts it. A session bus or an accessibility bus that the machine
# does not let start is no fault of the program: one line "Cannot set up: ..." and status 77 (the
# tests' skip); what the script finds once they stand is its own.
#   on-accessibility-bus.sh SCRIPT [arguments...]   (DISPLAY must name an X screen)
set -euo pipefail
if [ $# -eq 0 ]; then
    echo "usage: $0 SCRIPT [arguments...]" >&2
    exit 2
fi
cannot_set_up() {
    echo "Cannot set up: $1${2:+ ($(tail -n 1 <<<"$2"))}"
    exit 77
}
if [ "$1" != --on-its-bus ]; then
    words=$(dbus-run-session -- true 2>&1) || cannot_set_up "a session bus, dbus-run-session failed" "$words"
    exec dbus-run-session -- "$0" --on-its-bus "$@"
fi
shift
words=$(dbus-send --session --print-reply --reply-timeout=10000 --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>&1) ||
    cannot_set_up "an accessibility bus, org.a11y.Bus gave no address" "$words"
exec /usr/bin/python3 "$@"
