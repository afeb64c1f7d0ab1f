#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSITE_PRESENCE_BUILD_TESTS=OFF -DSITE_PRESENCE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/run
if [ -x build/run/window/site-presence ]; then
    exec build/run/window/site-presence
fi
echo "Built the engine; the window is not part of this build yet."
