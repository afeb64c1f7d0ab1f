#!/usr/bin/env bash
# Builds the Debian package the way Debian builds one: a Release build with the compiler and
# linker flags of dpkg-buildflags (all hardening on), then `cpack -G DEB`, which strips the
# program. Prints the path of the .deb. Options after the build directory go to cmake, e.g. the
# settings: -DSITE_PRESENCE_HOST_WEBMASTER_TOOLS=tools.mysite.cn
#   scripts/build-package.sh [build directory, default build/package] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
shift $(($# > 0 ? 1 : 0))

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS; debhelper hands them over with the compiler flags the same way.
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSITE_PRESENCE_BUILD_TESTS=OFF -DSITE_PRESENCE_BUILD_BENCHMARKS=OFF "$@" >/dev/null
cmake --build "$build" >&2
rm -f "$build"/site-presence_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/site-presence_*.deb
