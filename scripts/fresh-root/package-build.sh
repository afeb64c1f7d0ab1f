#!/usr/bin/env bash
# In a fresh root: the source package built as Debian builds it (scripts/build-package.sh, its
# tests run by dh_auto_test) into /root/build, the log in /root/build.log. A pristine root gives
# every test what it needs, so a skipped test fails here, as does a warning of the compiler.
# LOG_NAME is where the caller keeps the log, named when the build fails. Run from the clone's
# top folder.
#   scripts/fresh-root/package-build.sh JOBS LOG_NAME
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 JOBS LOG_NAME" >&2; exit 2; }
jobs=$1 log_name=$2
log=/root/build.log
if ! DEB_BUILD_OPTIONS=parallel=$jobs scripts/build-package.sh /root/build >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "the whole log: $log_name"
    exit 1
fi
grep -E '^[0-9]+% tests passed' "$log"
if grep '^skipped ' "$log"; then
    echo 'the build skipped tests (above), which it may not do here'
    exit 1
fi
# The release's compiler has nothing to say on the sources.
if grep -E '^[^ :]+:[0-9]+:[0-9]+: warning: ' "$log"; then
    echo 'the compiler warned (above)'
    exit 1
fi
ls /root/build/*.dsc /root/build/*.deb /root/build/*.changes
