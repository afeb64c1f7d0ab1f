#!/usr/bin/env bash
# tests/harness/qt_test_discovery.cmake against a stand-in Qt Test executable whose listing (-datatags)
# this test writes: each function and each data row becomes a test of the first group that takes
# its name, run with that group's command; a function that no group takes, and that no test runs
# otherwise, fails the test <executable>.slots_no_test_runs; a slot added to the executable is
# registered at CTest's next run, with no edit. Ends with "N passed, N failed".
#   tests/harness/qt_test_discovery_test.sh DISCOVERY_SCRIPT
set -uo pipefail
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 DISCOVERY_SCRIPT" >&2
    exit 2
fi
discovery=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}

# The stand-in: lists what slots.txt holds; run with a selector, prints it and the desktop.
cat >"$work/slots.txt" <<'LIST'
StandIn aRunFollowsKdesProxy
StandIn aSignInIsNeverShown plain
StandIn aSignInIsNeverShown percent 40
StandIn aLookUpWaits
LIST
cat >"$work/stand_in_test" <<STAND_IN
#!/bin/sh
if [ "\$1" = -datatags ]; then cat "$work/slots.txt"; exit 0; fi
echo "ran \$1 on \$DESKTOP"
STAND_IN
chmod +x "$work/stand_in_test"

# What site_presence_add_test writes for two groups, the first taking the names with Kde.
testfile() {
    local second_group=$1
    cat <<TESTFILE
set(qt_test_target stand_in_test)
set(qt_test_executable [==[$work/stand_in_test]==])
set(qt_test_lister "")
set(qt_test_listing [==[$work/stand_in_test_datatags.txt]==])
set(qt_test_whole_run FALSE)
set(qt_test_selected aLookUpWaits)
set(qt_test_cmake [==[$(command -v cmake)]==])
set(qt_test_groups 0)
set(qt_test_group_0_name stand_in)
set(qt_test_group_0_matching Kde)
set(qt_test_group_0_command env;DESKTOP=KDE)
set(qt_test_group_0_emulated FALSE)
set(qt_test_group_0_properties TIMEOUT;30)
set(qt_test_group_1_name stand_in)
set(qt_test_group_1_matching [==[$second_group]==])
set(qt_test_group_1_command env;DESKTOP=GNOME)
set(qt_test_group_1_emulated FALSE)
set(qt_test_group_1_properties TIMEOUT;30)
list(APPEND qt_test_groups 1)
include([==[$discovery]==])
TESTFILE
}
names() { ctest --test-dir "$work" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort | tr '\n' ' '; }
ran() { ctest --test-dir "$work" -R "^$1\$" -V 2>&1 | grep -c "ran $2 on $3"; }

testfile SignIn >"$work/CTestTestfile.cmake"
check "each function, each data row, a test of its own; the one given by ARGS left to its test" \
    test "$(names)" = "stand_in.aRunFollowsKdesProxy stand_in.aSignInIsNeverShown:percent 40 stand_in.aSignInIsNeverShown:plain "
check "a function named for KDE runs under the first group's command" \
    test "$(ran stand_in.aRunFollowsKdesProxy aRunFollowsKdesProxy KDE)" -eq 1
check "a data row runs by its function and row, under the group that takes the function" \
    test "$(ran 'stand_in.aSignInIsNeverShown:percent 40' 'aSignInIsNeverShown:percent 40' GNOME)" -eq 1

echo "StandIn aNewSlot" >>"$work/slots.txt"
touch -d '+2 seconds' "$work/stand_in_test"
output=$(ctest --test-dir "$work" -R slots_no_test_runs --output-on-failure 2>&1)
check "a new slot that no group takes fails stand_in_test.slots_no_test_runs, which names it" \
    grep -q "no registered test runs these slots: aNewSlot$" <<<"$output"

testfile "" >"$work/CTestTestfile.cmake"
check "a new slot that a group takes is registered at CTest's next run" \
    grep -q "stand_in.aNewSlot " <<<"$(names)"
check "a function that two groups take goes to the first" \
    test "$(ran stand_in.aRunFollowsKdesProxy aRunFollowsKdesProxy KDE)" -eq 1
check "and then nothing is left unregistered" \
    test "$(ctest --test-dir "$work" -N | grep -c slots_no_test_runs)" -eq 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
