#!/usr/bin/env bash
# The tool on Windows, built here and tested under Wine: installs the Debian packages that are
# missing, builds (or reuses) the Windows libraries, builds the program, its tests and its
# installer for Windows, then runs, each in a fresh Wine prefix on its own Xvfb under openbox:
# the tests through CTest, the installer's test, the portable program's test, the installed
# program's test and the test of DLLs planted beside them; before them, that the program is made of the archive's newest sources and that
# the program and the installer keep planted DLLs and exploits out (imports, ASLR, DEP). Ends with one line "N passed, N failed" over all of them (CTest's tests and the
# scripts' checks); its status is 0 when nothing failed.
set -uo pipefail
cd "$(dirname "$0")" || exit 1

scripts/install-deps.sh test || exit 1
scripts/install-deps.sh windows || exit 1

build=build/windows-test
host_build=build/windows-host
jobs=${SITE_PRESENCE_TEST_JOBS:-$(nproc)}

# The release build with the tests beside it: the installer and the program tested are the ones
# scripts/build-windows.sh hands out. CTest runs each Windows test through Wine.
mapfile -t built < <(scripts/build-windows.sh "$build" -DSITE_PRESENCE_BUILD_TESTS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 | tail -n 2)
installer=${built[0]:-}
program=${built[1]:-}
if [ ! -f "$installer" ] || [ ! -f "$program" ]; then
    echo "test-windows: the Windows build failed" >&2
    echo "0 passed, 1 failed"
    exit 1
fi
# The stand-in engines that the installed program's test queries run on the build machine.
if ! { cmake -S . -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSITE_PRESENCE_BUILD_BENCHMARKS=OFF >/dev/null &&
    cmake --build "$host_build" --target stand_in_engines >/dev/null; }; then
    echo "test-windows: the stand-in engines did not build" >&2
    echo "0 passed, 1 failed"
    exit 1
fi
publisher=$(sed -n 's/^SITE_PRESENCE_COMPANY_NAME:STRING=//p' "$build/CMakeCache.txt")

passed=0
failed=0
summary=()
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# stage NAME COMMAND...: runs the command, shows its output, adds up its counts from its last
# "N passed, N failed" line or CTest's summary; a stage that prints neither counts as one failure.
stage() {
    local name=$1 line stage_passed stage_failed total
    shift
    echo "=== $name"
    "$@" 2>&1 | tee "$log"
    line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
    if [ -n "$line" ]; then
        stage_passed=${line%% passed*}
        stage_failed=${line#*, }
        stage_failed=${stage_failed%% failed}
    else
        line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
        if [ -n "$line" ]; then
            total=${line##* out of }
            total=${total%% *}
            stage_failed=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) .*/\1/' <<<"$line")
            stage_passed=$((total - stage_failed))
        else
            stage_passed=0
            stage_failed=1
        fi
    fi
    passed=$((passed + stage_passed))
    failed=$((failed + stage_failed))
    summary+=("$(printf '%-34s %4d passed, %d failed' "$name" "$stage_passed" "$stage_failed")")
}

started=$SECONDS
stage "the archive's newest sources" tests/scripts/windows_sources_test.sh "$program" "$(dirname "$program")/third-party-notices.txt"
stage "the shipped executables" python3 tests/scripts/windows_executables_test.py --program "$program" --nsis "$installer"
stage "tests under Wine (CTest)" \
    tests/wine/wine-session.sh --keep-server ctest --test-dir "$build" -j "$jobs" --timeout 600 --output-on-failure
stage "installer" tests/wine/installer_test.sh --publisher "$publisher" "$program" "$installer"
stage "portable program" tests/wine/portable_test.sh "$program"
stage "installed program" tests/wine/program_test.sh "$installer" "$host_build/tests/window/stand_in_engines"
stage "planted DLLs" tests/wine/planted_dlls_test.sh "$installer" "$host_build/tests/window/stand_in_engines"

echo "=== under Wine in $((SECONDS - started)) s; installer $(stat -c %s "$installer") bytes, program $(stat -c %s "$program") bytes"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
