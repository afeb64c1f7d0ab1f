#!/usr/bin/env bash
# Builds the engine and window tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build/sanitize and runs them with ctest. Fails on a failing test and on any sanitizer report,
# also one from a child process whose exit status a test script does not pass on: every report
# is written to <build>/reports/ and the stage fails if that folder is not empty.
#   scripts/test-sanitized.sh [build directory, default build/sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
build=${1:-build/sanitize}
reports="$PWD/$build/reports"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSITE_PRESENCE_SANITIZE=ON \
    -DSITE_PRESENCE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"

rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
# Leaks that live inside system libraries the window loads; see the file for each entry.
export LSAN_OPTIONS="suppressions=$PWD/tests/harness/lsan.supp:print_suppressions=0"

status=0
tests/harness/ctest-with-reasons.sh "$build" --output-on-failure -j "$jobs" || status=$?

if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do
        echo "---- $report"
        cat "$report"
    done
    echo "sanitizer reports above" >&2
    status=1
fi
exit "$status"
