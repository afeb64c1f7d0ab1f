#!/usr/bin/env bash
# The Windows build's set-up (scripts/windows-toolchain.sh --sources) on a machine whose installed
# packages are behind the archive: made so here by installing the oldest versions the archive
# offers of zlib1g-dev, libbrotli-dev and ca-certificates (with the packages of their sources that
# must match them), where it offers newer ones. The set-up must then choose the archive's newest
# source of each library and bring those packages to it. Held back to its old version by apt's
# preferences, a package cannot be brought up: the set-up must stop, name it and give the command
# that updates it. Changes the machine's packages, so it runs in a throwaway root only
# (scripts/test-fresh-root.sh runs it in one). Ends with "N passed, N failed".
#   tests/scripts/windows_sources_behind_test.sh --throwaway-root
set -uo pipefail
[ "${1:-}" = --throwaway-root ] || {
    echo "usage: $0 --throwaway-root (it downgrades packages: for a throwaway root only)" >&2
    exit 2
}
cd "$(dirname "$0")/../.." || exit 1
export DEBIAN_FRONTEND=noninteractive

passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# The versions on standard input in dpkg's order, the lowest first.
sorted() {
    local v list=() i
    while read -r v; do
        i=${#list[@]}
        list+=("$v")
        while [ "$i" -gt 0 ] && dpkg --compare-versions "${list[i - 1]}" gt "$v"; do
            list[i]=${list[i - 1]}
            i=$((i - 1))
        done
        list[i]=$v
    done
    printf '%s\n' "${list[@]}"
}
# The archive's versions of a binary package (Packages) or a source package (Sources), lowest first.
versions() { apt-cache madison "$1" | awk -F' [|] ' -v kind="$2" '$3 ~ (" " kind "$") { print $2 }' | sorted; }
source_of() { dpkg-query -W -f='${source:Package}' "$1" 2>/dev/null; }
source_version_of() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null; }

# Where the archive has a newer version than its oldest: that package and its source's installed
# packages of the same version, set back to the oldest.
packages=(zlib1g-dev libbrotli-dev ca-certificates)
apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null ||
    { echo "skipped: ${packages[*]} could not be installed"; finish; }
older=()
held=()
for package in "${packages[@]}"; do
    mapfile -t offered < <(versions "$package" Packages)
    [ "${#offered[@]}" -gt 1 ] || continue
    source=$(source_of "$package")
    while read -r sibling sibling_source; do
        [ "$sibling_source" = "$source" ] || continue
        oldest=$(versions "$sibling" Packages | head -n1)
        [ -n "$oldest" ] && older+=("$sibling=$oldest")
        [ "$package" = "${packages[0]}" ] && held+=("$sibling=$oldest")
    done < <(dpkg-query -W -f='${db:Status-Status} ${Package} ${source:Package}\n' | sed -n 's/^installed //p')
done
if [ "${#older[@]}" -eq 0 ]; then
    echo "skipped: the archive offers no newer ${packages[*]} than the release's first"
    finish
fi
apt-get install -y -qq --allow-downgrades --no-install-recommends "${older[@]}" >/dev/null ||
    { echo "skipped: could not set back ${older[*]}"; finish; }
echo "set back: ${older[*]}"

# The set-up on the machine behind the archive.
if scripts/windows-toolchain.sh --sources >/tmp/sources.txt 2>/tmp/set-up.log; then
    pass "the set-up went through"
else
    fail "the set-up stopped: $(tail -n 5 /tmp/set-up.log)"
fi
for library in zlib brotli; do
    newest=$(versions "$library" Sources | tail -n1)
    chosen=$(awk -v s="$library" '$1 == s { print $2 }' /tmp/sources.txt)
    if [ "$chosen" = "$newest" ]; then
        pass "$library from the archive's newest source, $newest"
    else
        fail "$library from ${chosen:-nothing}, where the archive's newest source is $newest"
    fi
done
for package in "${packages[@]}"; do
    newest=$(versions "$(source_of "$package")" Sources | tail -n1)
    installed=$(source_version_of "$package")
    if [ "$installed" = "$newest" ]; then
        pass "$package brought to $newest"
    else
        fail "$package is of $installed, where the archive's newest source is $newest"
    fi
done

# One package held back at its old version: the set-up stops and says so.
if [ "${#held[@]}" -gt 0 ]; then
    package=${packages[0]}
    for pin in "${held[@]}"; do
        printf 'Package: %s\nPin: version %s\nPin-Priority: 1001\n\n' "${pin%%=*}" "${pin#*=}"
    done >/etc/apt/preferences.d/held-back
    apt-get install -y -qq --allow-downgrades --no-install-recommends "${held[@]}" >/dev/null
    old=$(source_version_of "$package")
    newest=$(versions "$(source_of "$package")" Sources | tail -n1)
    scripts/windows-toolchain.sh --sources >/dev/null 2>/tmp/held.log
    status=$?
    said=$(cat /tmp/held.log)
    if [ "$status" -ne 0 ] &&
        grep -qF "$package is of $(source_of "$package") $old, the archive's newest source is $newest" <<<"$said" &&
        grep -qF "apt-get update && apt-get install $package" <<<"$said"; then
        pass "held back at $old, $package stops the set-up, with the command that updates it"
    else
        fail "held back at $old, $package: status $status, said: $said"
    fi
    rm -f /etc/apt/preferences.d/held-back
fi
finish
