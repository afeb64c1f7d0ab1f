#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSITE_PRESENCE_BUILD_TESTS=OFF -DSITE_PRESENCE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/run
program=build/run/window/site-presence
if [ ! -x "$program" ]; then
    echo "$0: the build gave no program ($program is missing); see the build output above" >&2
    exit 1
fi
exec "$program"
