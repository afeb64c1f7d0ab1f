#!/usr/bin/env bash
# Runs CTest on a build folder, then names each test that it skipped because the machine refused
# what the test needs, with the one line in which the test said what was missing. The status is
# CTest's.
#   tests/harness/ctest-with-reasons.sh BUILD_DIR [ctest options...]
set -uo pipefail
if [ $# -eq 0 ]; then
    echo "usage: $0 BUILD_DIR [ctest options...]" >&2
    exit 2
fi
build=$1
shift
status=0
ctest --test-dir "$build" "$@" || status=$?
# CTest keeps every test's output there, each after a line "N/M Testing: NAME".
log=$build/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
    awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
         /^Cannot set up: / { print "skipped " name ": " substr($0, 16) }' "$log"
fi
exit "$status"
