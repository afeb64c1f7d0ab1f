#!/usr/bin/env bash
# In a fresh root: the README's ./test.sh as a new user runs it, to its end, its output also in
# /root/test.log. As in the package build, no test may be skipped here. Run from the clone's top
# folder.
#   scripts/fresh-root/test-sh.sh
set -uo pipefail
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
./test.sh 2>&1 | tee /root/test.log
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
if grep '^skipped ' /root/test.log; then
    echo './test.sh skipped tests (above), which it may not do here'
    exit 1
fi
