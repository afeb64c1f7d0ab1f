#!/usr/bin/env bash
# Builds the tool for 64-bit Windows, cross-compiled here: installs the Debian packages that are
# missing (scripts/install-deps.sh windows-build), builds the Windows libraries
# (scripts/windows-toolchain.sh installs what their build needs and reuses its cache), then a
# Release build of the program, stripped as it is linked, and its installer. Options after the build
# directory go to cmake, as for scripts/build-package.sh, e.g. the settings:
#   scripts/build-windows.sh build/windows -DSITE_PRESENCE_HOST_WEBMASTER_TOOLS=tools.mysite.cn
# The last two lines printed are the paths of the installer and of the portable program.
#   scripts/build-windows.sh [build directory, default build/windows] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
shift $(($# > 0 ? 1 : 0))

scripts/install-deps.sh windows-build >&2
prefix=$(scripts/windows-toolchain.sh | tail -n1)
[ -d "$prefix" ] || { echo "$0: the Windows toolchain gave no prefix" >&2; exit 1; }

# A build folder configured against other Windows libraries (the toolchain's key has changed) is
# configured afresh, as CMake would otherwise go on with what it found among the old ones; the
# project's settings it was given before are carried over.
fresh=()
carried=()
stamp=$build/windows-libraries.txt
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$prefix" ]; then
    echo "$0: $build was configured with other Windows libraries: configuring it afresh" >&2
    fresh=(--fresh)
    mapfile -t carried < <(grep -E '^SITE_PRESENCE_[A-Z0-9_]+:[A-Z]+=' "$build/CMakeCache.txt" |
        grep -vE '^SITE_PRESENCE_WINDOWS_PREFIX:|^[^=]*:INTERNAL=' | sed 's/^/-D/')
fi

# -s: the program is stripped when it is linked (beside the toolchain's -static), so that a signing command (run right after the
# link) signs the file the installer packs and that is handed out as the portable program.
cmake "${fresh[@]}" -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-toolchain.cmake" \
    "${carried[@]}" -DSITE_PRESENCE_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
    -DSITE_PRESENCE_BUILD_TESTS=OFF -DSITE_PRESENCE_BUILD_BENCHMARKS=OFF "$@" >/dev/null
echo "$prefix" >"$stamp"
cmake --build "$build" >&2
cmake --build "$build" --target installer >&2

version=$(sed -nE 's/^project\([^)]*VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
installer=$build/site-presence-setup-$version.exe
program=$build/window/site-presence.exe
for file in "$installer" "$program"; do
    [ -f "$file" ] || { echo "$0: $file was not built" >&2; exit 1; }
done
echo "$installer"
echo "$program"
