#!/usr/bin/env bash
# The package test: builds the source and binary packages from debian/ (scripts/build-package.sh)
# and holds them to Debian's own checkers: lintian on the .changes (the source package and the
# binary ones), appstreamcli, desktop-file-validate and man. Checks that the changelog's version
# stands in the package, its manual page and metadata; then unpacks the package into a scratch
# folder and starts the unpacked program on an X server of its own until its window appears,
# carrying the icon at every size the package installs. Any finding fails.
# The build's own tests are left out (DEB_BUILD_OPTIONS=nocheck) unless DEB_BUILD_OPTIONS is set:
# ./test.sh has run them just before on the same sources.
#   scripts/test-package.sh [build directory, default build/package]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
build=${1:-build/package}
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck parallel=$(nproc)}

mkdir -p "$(dirname "$build")"
changes=$(scripts/build-package.sh "$build" 2>"$build.log") || { cat "$build.log" >&2; exit 1; }
deb=${changes%_*.changes}_$(dpkg-architecture -q DEB_HOST_ARCH).deb
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root

findings=0
# Lines of a checker's output that are no finding on this release (below).
unknown_to_older=
finding() {
    echo "FAIL: $*"
    findings=$((findings + 1))
}
# Runs a checker, bounded in time; prints its findings, and counts them when `pattern` matches
# a line or the checker fails.
check() {
    local what=$1 pattern=$2
    shift 2
    local output status=0
    output=$(timeout 300 "$@" 2>&1) || status=$?
    if [ -n "$unknown_to_older" ]; then
        output=$(grep -Ev "$unknown_to_older" <<<"$output" || true)
    fi
    [ -z "$output" ] || printf '  %s: %s\n' "$what" "${output//$'\n'/$'\n'  $what: }"
    if [ "$status" -ne 0 ] || grep -Eq "$pattern" <<<"$output"; then
        finding "$what (exit status $status)"
    else
        echo "ok: $what"
    fi
}

metainfo=$(echo "$root"/usr/share/metainfo/*.metainfo.xml)
desktop=$(echo "$root"/usr/share/applications/*.desktop)
manual=$root/usr/share/man/man1/site-presence.1.gz

# Every tag counts, information and pedantic ones included, on the source and binary packages.
scripts/lintian-changes.sh "$changes" || finding lintian
# The metadata names its developer as AppStream 1.0 (Debian 13) wants it; the validator of
# AppStream 0.16 (Debian 12) predates the element and calls it unknown.
unknown_to_older=
dpkg --compare-versions "$(dpkg-query -W -f='${Version}' appstream)" lt 1.0 &&
    unknown_to_older='I: [^ ]+:[0-9]+: unknown-tag developer$'
check "appstreamcli validate" '^ *[EWIP]: ' appstreamcli validate --pedantic --no-net "$metainfo"
check "appstreamcli validate-tree" '^ *[EWIP]: ' \
    appstreamcli validate-tree --pedantic --no-net "$root"
unknown_to_older=
check desktop-file-validate . desktop-file-validate "$desktop"
# As lintian renders a manual page; only the warnings are kept.
# shellcheck disable=SC2016 # the inner shell's own arguments, expanded there
check "man --warnings" . sh -c 'LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null' \
    man "$manual"

# One version, the changelog's, everywhere.
version=$(dpkg-parsechangelog -S Version)
zcat "$root/usr/share/doc/site-presence/changelog.gz" >"$scratch/changelog"
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
release_date=$(date -u -d "$(dpkg-parsechangelog -l "$scratch/changelog" -S Date)" +%Y-%m-%d)
manual_footer=$(env LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" 2>/dev/null | tail -n 1)
for place in "package:$(dpkg-deb -f "$deb" Version)" "changelog:$changelog_version"; do
    [ "${place#*:}" = "$version" ] || finding "${place%%:*} has version ${place#*:}, not $version"
done
grep -Eq "^site-presence $version +$release_date " <<<"$manual_footer" ||
    finding "manual page footer \"$manual_footer\" lacks version $version and date $release_date"
grep -q "<release version=\"$version\" date=\"$release_date\"/>" "$metainfo" ||
    finding "metadata lacks the release $version of $release_date"

# The unpacked program shows its window, and its window icon has each size the icon theme gets.
installed_sizes=$(find "$root/usr/share/icons/hicolor" -mindepth 1 -maxdepth 1 -name '[0-9]*x[0-9]*' \
    -printf '%f\n' | sort -n | tr '\n' ' ')
window_sizes=$(timeout 60 tests/window/support/with-xvfb.sh "$PWD/scripts/window-icon-sizes.sh" \
    "$root/usr/bin/site-presence" | sort -n | tr '\n' ' ') || true
if [ -z "$window_sizes" ]; then
    finding "the unpacked program showed no window with an icon"
elif [ "$window_sizes" != "$installed_sizes" ]; then
    finding "window icon sizes ${window_sizes}differ from the installed ${installed_sizes}"
else
    echo "ok: the unpacked program's window, icon sizes ${window_sizes% }"
fi

echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes," \
    "installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
if [ "$findings" -ne 0 ]; then
    echo "package test: $findings finding(s)"
    exit 1
fi
echo "package test: no findings"
