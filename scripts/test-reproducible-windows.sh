#!/usr/bin/env bash
# Whether the Windows program and its installer are reproducible: builds the committed HEAD twice
# with scripts/build-windows.sh, from two clones in differently named folders, into build folders
# at different paths (one inside its clone, one outside it), and makes everything else a build
# may take from its machine differ between the two: the date (the second runs 398 days ahead,
# through faketime), the time zone (UTC-12 and UTC+14), the locale (C.UTF-8, then Estonian, whose
# sorting differs most from C's), the umask (022, 077), the home folder and the number of jobs.
# Both builds link the cached Windows libraries (scripts/windows-toolchain.sh), an input of the
# build like the compilers (built first when missing). Only committed work is tested. Compares
# what is handed out byte for byte: the installer, the portable program and the third-party
# notice beside it; for any that differ diffoscope says where. Ends with "N passed, N failed"
# over those files.
#   scripts/test-reproducible-windows.sh [cmake options for both builds...]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
scripts/install-deps.sh windows-reproducible
commit=$(git rev-parse HEAD)
jobs=${SITE_PRESENCE_TEST_JOBS:-$(nproc)}

export SITE_PRESENCE_WINDOWS_CACHE=${SITE_PRESENCE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/site-presence/windows}

work=$(mktemp -d "${TMPDIR:-/tmp}/site-presence-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# clone FOLDER: the commit, checked out under the caller's umask.
clone() {
    git clone -q "$repo" "$1"
    git -C "$1" checkout -q --detach "$commit"
}
# build NAME SOURCE_DIR BUILD_DIR COMMAND_PREFIX...: builds the clone in SOURCE_DIR into BUILD_DIR,
# under the prefix command and the environment the caller has set up; the build's output goes to
# NAME.log.
build() {
    local name=$1 source=$2 build_dir=$3
    shift 3
    # shellcheck disable=SC2016 # the inner shell's own arguments, expanded there
    echo "== $name build: $source into $build_dir, $("$@" sh -c 'echo "$(date -R), TZ=$TZ, LC_ALL=$LC_ALL, umask $(umask)"')"
    if ! (cd "$source" && "$@" scripts/build-windows.sh "$build_dir" "${options[@]}") >"$work/$name.log" 2>&1; then
        tail -n 40 "$work/$name.log" >&2
        echo "test-reproducible-windows: the $name build failed" >&2
        echo "0 passed, 1 failed"
        exit 1
    fi
}
options=("$@")

mkdir -p "$work/home-first" "$work/home-second" "$work/locales"
(umask 022 && clone "$work/first/site-presence")
(umask 077 && clone "$work/other-folder/src")
# The Windows libraries of the commit's own toolchain script, built here, once, outside the
# varied builds, which then find them in the cache.
toolchain=$work/first/site-presence/scripts/windows-toolchain.sh
"$toolchain" >/dev/null
# shellcheck disable=SC2030,SC2031 # each build's settings stay in its subshell
(
    umask 022
    export HOME=$work/home-first TZ=UTC+12 CMAKE_BUILD_PARALLEL_LEVEL=$jobs
    build first "$work/first/site-presence" build/windows env LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=
)
# Made into a folder of its own, so that the machine's locales stay as they are.
localedef -i et_EE -f UTF-8 "$work/locales/et_EE.UTF-8"
# shellcheck disable=SC2030,SC2031 # each build's settings stay in its subshell
(
    umask 077
    export HOME=$work/home-second TZ=UTC-14 CMAKE_BUILD_PARALLEL_LEVEL=$(((jobs + 1) / 2))
    build second "$work/other-folder/src" "$work/elsewhere/out" \
        env LOCPATH="$work/locales" LC_ALL=et_EE.UTF-8 LANG=et_EE.UTF-8 LANGUAGE=et \
        faketime -m --exclude-monotonic -f +398d
)
# The faked date touched the cached prefix: back to the real one, so that it is kept as in use.
"$toolchain" >/dev/null

version=$(sed -nE 's/^project\([^)]*VERSION ([0-9.]+).*/\1/p' "$work/first/site-presence/CMakeLists.txt")
passed=0
failed=0
for file in "site-presence-setup-$version.exe" window/site-presence.exe window/third-party-notices.txt; do
    first=$work/first/site-presence/build/windows/$file
    second=$work/elsewhere/out/$file
    if cmp -s "$first" "$second"; then
        echo "same: $file, $(stat -c %s "$first") bytes, sha256 $(sha256sum <"$first" | cut -c1-16)"
        passed=$((passed + 1))
    else
        echo "DIFFERS: $file ($(stat -c %s "$first") and $(stat -c %s "$second") bytes)"
        diffoscope --no-progress --text - "$first" "$second" | head -n 200 || true
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
