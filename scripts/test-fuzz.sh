#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a bounded time on a copy
# of its committed seed corpus (tests/fuzz/corpus/<target>/), all at once. Fails on any crash,
# broken property or time-out; the input that caused it is left in <build>/artifacts/.
#   scripts/test-fuzz.sh [seconds per target, default 60] [build directory, default build/fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build/fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSITE_PRESENCE_FUZZ=ON -DSITE_PRESENCE_BUILD_TESTS=OFF -DSITE_PRESENCE_BUILD_WINDOW=OFF \
    -DSITE_PRESENCE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

mkdir -p "$build/corpus" "$build/artifacts" "$build/logs"
names=()
pids=()
for seeds in tests/fuzz/corpus/*/; do
    name=$(basename "$seeds")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    cp "$seeds"* "$corpus"/   # the inputs that earlier runs added stay beside the seeds
    "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
        -artifact_prefix="$build/artifacts/$name-" "$corpus" >"$build/logs/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
done

passed=0
failed=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        echo "$name: $(grep -E '^Done [0-9]+ runs' "$build/logs/$name.log" | tail -n1)"
        passed=$((passed + 1))
    else
        echo "$name FAILED; its log:" >&2
        tail -n 60 "$build/logs/$name.log" >&2
        failed=$((failed + 1))
    fi
done
echo "fuzz targets: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
