#!/usr/bin/env bash
# A test whose machine refuses what it needs ends with status 77 and one line "Cannot set up: ..."
# naming what was refused, in the refusing program's own words; a test whose set-up stood keeps
# its own status and says nothing of the kind. The refusals are stand-ins for Xvfb, openbox,
# dbus-send (asking for the accessibility bus) and unshare first on PATH, each failing as the real
# one does where the machine refuses it, and the kernel's own refusal of namespaces under a
# seccomp filter (NO_NAMESPACES), where a filter can be loaded.
#   setup_refusal_test.sh WITH_XVFB ON_ACCESSIBILITY_BUS TLS_TRUST_TEST FETCH_PAGE NO_NAMESPACES
set -uo pipefail
with_xvfb=$1
on_accessibility_bus=$2
tls_trust_test=$3
fetch_page=$4
no_namespaces=$5

refusing=$(mktemp -d)
trap 'rm -rf "$refusing"' EXIT
mkdir "$refusing/xvfb" "$refusing/wm" "$refusing/a11y" "$refusing/unshare"
refuse() {
    printf '#!/bin/sh\necho "%s" >&2\nexit 1\n' "$3" >"$refusing/$1/$2"
    chmod +x "$refusing/$1/$2"
}
refuse xvfb Xvfb "Fatal server error: Cannot establish any listening sockets"
refuse wm openbox "openbox: Failed to open the display from the DISPLAY environment variable."
refuse a11y dbus-send "Error org.freedesktop.DBus.Error.ServiceUnknown: The name org.a11y.Bus was not provided by any .service files"
refuse unshare unshare "unshare: unshare failed: Operation not permitted"

failed=0
# case: refused tools | command | status | the line it must print ("" for none)
check() {
    local name=$1 path=$2 expected_status=$3 expected_line=$4
    shift 4
    local output status=0 line
    output=$(PATH="$path:$PATH" "$@" 2>&1) || status=$?
    line=$(grep '^Cannot set up: ' <<<"$output" || true)
    if [ "$status" -eq "$expected_status" ] && [ "$line" = "$expected_line" ]; then
        echo "PASS: $name"
    else
        echo "FAIL: $name: status $status (expected $expected_status), output:"
        printf '  | %s\n' "${output//$'\n'/$'\n'  | }"  # indented, so that CTest does not read it as a skip
        failed=1
    fi
}

check "Xvfb refused" "$refusing/xvfb" 77 \
    "Cannot set up: an X server, Xvfb did not start (Fatal server error: Cannot establish any listening sockets)" \
    "$with_xvfb" true
check "the window manager refused" "$refusing/wm" 77 \
    "Cannot set up: a window manager, openbox did not start (openbox: Failed to open the display from the DISPLAY environment variable.)" \
    "$with_xvfb" --wm openbox true
check "a command that fails once set up" "" 3 "" \
    "$with_xvfb" --wm openbox sh -c 'exit 3'
check "a command that passes once set up" "" 0 "" \
    "$with_xvfb" true
check "the accessibility bus refused" "$refusing/a11y" 77 \
    "Cannot set up: an accessibility bus, org.a11y.Bus gave no address (Error org.freedesktop.DBus.Error.ServiceUnknown: The name org.a11y.Bus was not provided by any .service files)" \
    "$with_xvfb" "$on_accessibility_bus" -c 'raise SystemExit(4)'
check "a client that fails on its accessibility bus" "" 4 "" \
    "$with_xvfb" "$on_accessibility_bus" -c 'raise SystemExit(4)'
check "the mount namespace refused" "$refusing/unshare" 77 \
    "Cannot set up: a private mount namespace over /etc/ssl/certs (unshare: unshare failed: Operation not permitted)" \
    "$tls_trust_test" "$fetch_page"
if words=$("$no_namespaces" true 2>&1); then
    check "the mount namespace refused by the kernel" "" 77 \
        "Cannot set up: a private mount namespace over /etc/ssl/certs (unshare: unshare failed: Operation not permitted)" \
        "$no_namespaces" "$tls_trust_test" "$fetch_page"
    check "a window test where the kernel refuses namespaces" "" 0 "" \
        "$no_namespaces" "$with_xvfb" --wm openbox true
else
    echo "not tried here: the kernel's refusal of namespaces ($words)"
fi
exit "$failed"
