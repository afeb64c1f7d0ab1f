#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: shellcheck on the shell files,
# the normal build's tests, the Debian package through Debian's checkers, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs=$(nproc)

echo "== shell scripts"
scripts/check-shell.sh

echo "== tests"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
tests/harness/ctest-with-reasons.sh build/test --output-on-failure -j "$jobs"

echo "== package"
scripts/test-package.sh

echo "== tests under ASan and UBSan"
scripts/test-sanitized.sh

echo "== fuzzing"
scripts/test-fuzz.sh 60
