#!/usr/bin/env bash
# Whether the Windows program is made of the archive's newest sources, as the apt sources of this
# machine list them (security updates included), whatever the machine has installed: every
# component its third-party notice names is at the newest source version of its Debian source
# package, and the certificates the program embeds are exactly those of the newest ca-certificates
# package (each of them, none besides), of the date the notice gives. The archive's side is read
# here on its own (apt-cache madison, the package itself downloaded), not taken from the build.
# Ends with "N passed, N failed".
#   tests/scripts/windows_sources_test.sh PROGRAM.exe THIRD-PARTY-NOTICES.txt
set -uo pipefail
program=${1:?usage: $0 PROGRAM.exe THIRD-PARTY-NOTICES.txt}
notice=${2:?usage: $0 PROGRAM.exe THIRD-PARTY-NOTICES.txt}
components_list=$(cd "$(dirname "$0")/../.." && pwd)/packaging/third-party-components.txt

passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }

# The highest of the versions on standard input, in dpkg's ordering.
highest() {
    local v newest=
    while read -r v; do
        if [ -z "$newest" ] || dpkg --compare-versions "$v" gt "$newest"; then newest=$v; fi
    done
    echo "$newest"
}
# The archive's newest version of a source package, or of a binary package (KIND Sources or
# Packages).
newest() { apt-cache madison "$1" | awk -F' [|] ' -v kind="$2" '$3 ~ (" " kind "$") { print $2 }' | highest; }

# "NAME VERSION DATE" of each component the notice names ("-" where it gives no date).
mapfile -t named < <(sed -nE "s/^  Source: Debian's ([^ ,]+) ([^ ,]+)(, of ([0-9-]+))?$/\1 \2 \4/p" "$notice" |
    awk '{ print $1, $2, ($3 == "" ? "-" : $3) }')
expected=$(grep -cvE '^#|^[[:space:]]*$' "$components_list")
if [ "${#named[@]}" -eq "$expected" ]; then
    pass "the notice names a source for each of the $expected components"
else
    fail "the notice names ${#named[@]} sources for $expected components"
fi

store_version=
store_date=
for line in "${named[@]}"; do
    read -r source version date <<<"$line"
    archive=$(newest "$source" Sources)
    if [ -z "$archive" ]; then
        fail "$source: the archive has no such source package"
    elif [ "$version" = "$archive" ]; then
        pass "$source $version, the archive's newest source"
    else
        fail "$source $version, where the archive's newest source is $archive"
    fi
    if [ "$source" = ca-certificates ]; then store_version=$version; store_date=$date; fi
done

# The store: the newest ca-certificates package, downloaded and unpacked here.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"   # apt's download user writes into it
binary=$(newest ca-certificates Packages)
if [ -z "$store_version" ]; then
    fail "the notice names no ca-certificates source"
elif ! (cd "$work" && apt-get download -qq "ca-certificates=$binary") >"$work/download.log" 2>&1; then
    # Without the archive's package there is nothing to hold the program's store against.
    echo "skipped: the store's check, as ca-certificates $binary could not be downloaded: $(tail -n 3 "$work/download.log")"
else
    dpkg-deb -x "$work"/ca-certificates_*.deb "$work/root"
    changelog=$work/root/usr/share/doc/ca-certificates/changelog.gz
    archive_date=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%Y-%m-%d)
    archive_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
    if [ "$store_version $store_date" = "$archive_version $archive_date" ]; then
        pass "the store named: ca-certificates $store_version of $store_date"
    else
        fail "the store named is ca-certificates $store_version of $store_date, the archive's is $archive_version of $archive_date"
    fi
    # Each certificate's text in the program, and as many certificates in it as the package has.
    if python3 - "$program" "$work/root/usr/share/ca-certificates/mozilla" <<'EOF'; then
import pathlib, re, sys
program = pathlib.Path(sys.argv[1]).read_bytes()
certificates = sorted(pathlib.Path(sys.argv[2]).glob("*.crt"))
missing = [c.name for c in certificates if c.read_bytes() not in program]
# A certificate's text, not the bare marker that libcurl's and Qt's PEM readers hold.
embedded = len(re.findall(rb"-----BEGIN CERTIFICATE-----\r?\n[A-Za-z0-9+/]", program))
for name in missing:
    print(f"  not in the program: {name}")
print(f"  {len(certificates)} certificates in the package, {embedded} in the program")
sys.exit(1 if missing or embedded != len(certificates) or not certificates else 0)
EOF
        pass "the program embeds exactly the store of ca-certificates $binary"
    else
        fail "the program does not embed exactly the store of ca-certificates $binary"
    fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
