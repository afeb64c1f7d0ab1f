#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised and runs them all.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSITE_PRESENCE_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" "$@"
done
