#!/usr/bin/env bash
# Builds, once, everything the Windows build links, for x86_64-w64-mingw32 with Debian's mingw-w64
# compilers (posix thread model), from Debian's own source packages, into one prefix in a cache
# folder outside the source tree:
#
#   ${SITE_PRESENCE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/site-presence/windows}/KEY
#
# KEY is a hash of what decides the libraries' bytes: their build steps
# (scripts/build-windows-libraries.sh), the CMake toolchain file, the source package versions, the
# compilers' and the build machine's Qt tools' versions: a change of any of them builds a new
# prefix; an unchanged one is reused at once, whatever changes in this set-up. The prefix holds static libraries only: Qt 6
# (Core, Gui, Widgets, Network without TLS for the system's proxy settings, Test, the Windows
# platform and the windowsvista style), libcurl (HTTP and HTTPS through Schannel, zlib, brotli),
# zlib, brotli, lz4, GoogleTest and GoogleMock, Google Benchmark and cpp-httplib, each from the
# newest source the archive offers (security updates included), whatever this machine has
# installed. Installs the Debian packages that are missing (scripts/install-deps.sh
# windows-libraries; and deb-src entries for the Debian sources the machine already uses, read by
# scripts/debian-sources.sh), and brings those the build takes from this machine (Qt's host
# tools, the cross compilers, the copyright files and the Mozilla store of the third-party notice)
# to the version of that newest source, as `apt-get install` does; stops, saying which, when one
# cannot be. Prints the prefix as its last line:
#
#   prefix=$(scripts/windows-toolchain.sh | tail -n1)
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/share/site-presence/windows-toolchain.cmake"
#
# With --sources it builds nothing: it makes this machine ready as above and prints the source
# packages and versions the libraries would be built from, "SOURCE VERSION" a line.
set -euo pipefail
sources_only=0
case "${1:-}" in
    "") ;;
    --sources) sources_only=1 ;;
    *) echo "usage: $0 [--sources]" >&2; exit 2 ;;
esac

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain_file=$(dirname "$script_dir")/cmake/windows-toolchain.cmake
build_script=$script_dir/build-windows-libraries.sh
cache_root=${SITE_PRESENCE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/site-presence/windows}
triple=x86_64-w64-mingw32
keep_prefixes=3   # the newest prefixes kept in the cache; older ones are removed

say() { echo "windows-toolchain: $*" >&2; }
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt_get() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# --- Debian packages -----------------------------------------------------------------------------
"$script_dir/install-deps.sh" windows-libraries >&2

# --- Debian source packages ----------------------------------------------------------------------
# deb-src entries for the Debian sources of the machine's binary packages (same URIs, suites and
# components), signed by Debian's archive keys.
deb_src_entries() {
    local uri suite component
    while read -r uri suite component; do
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$component"
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n'
    done < <("$script_dir/debian-sources.sh")
}
if ! apt-cache showsrc --only-source qt6-base 2>/dev/null | grep '^Version:' >/dev/null; then
    entries=$(deb_src_entries)
    [ -n "$entries" ] || { say "no Debian mirror found in the apt sources (apt-get update?)"; exit 1; }
    say "adding deb-src entries for the machine's Debian mirror"
    printf '%s\n%s\n' \
        "# Debian's source packages from the mirror its binary packages come from (for the Windows build)" \
        "$entries" | "${as_root[@]}" tee /etc/apt/sources.list.d/site-presence-deb-src.sources >/dev/null
    apt_get update -qq
fi

# The archive's newest versions, security updates included, as the package lists of the machine's
# apt sources give them (`apt-get update` refreshes them), are what the Windows program is built
# from and embeds, whatever this machine has installed. The lists are read, never refreshed here:
# the same lists give the same program.

# The highest version of a source package that the apt sources offer (dpkg's ordering), or nothing.
newest_source() {
    local v newest=
    while read -r v; do
        if [ -z "$newest" ] || dpkg --compare-versions "$v" gt "$newest"; then newest=$v; fi
    done < <({ apt-cache showsrc --only-source "$1" 2>/dev/null || true; } | sed -n 's/^Version: //p')
    echo "$newest"
}

# Each source package the libraries are built from, at the archive's newest version.
sources=(zlib brotli curl lz4 googletest benchmark cpp-httplib qt6-base)
declare -A version
for source in "${sources[@]}"; do
    v=$(newest_source "$source")
    [ -n "$v" ] || { say "no source package $source in the apt sources"; exit 1; }
    version[$source]=$v
done

# What the build takes from this machine, at the version of the archive's newest source of it, as
# `apt-get install` brings a package: Qt's host tools (moc, rcc and uic of the Qt the Windows Qt
# is built from), the cross compilers with their runtimes, and the packages whose copyright files
# the third-party notice quotes, ca-certificates among them (the Mozilla store the program embeds).
components_list=$(dirname "$script_dir")/packaging/third-party-components.txt
mapfile -t host_packages < <(
    printf '%s\n' qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    awk -F'|' '!/^#/ && NF == 3 { gsub(/[ \t]/, "", $2); print $2 }' "$components_list")
# "PACKAGE SOURCE INSTALLED-SOURCE-VERSION NEWEST-SOURCE-VERSION" for each package behind.
behind() {
    local package line source installed newest
    for package in "${host_packages[@]}"; do
        line=$(dpkg-query -W -f='${db:Status-Status} ${source:Package} ${source:Version}' "$package" 2>/dev/null || true)
        read -r _ source installed <<<"$line"
        newest=$(newest_source "$source")
        if [ "${line%% *}" != installed ] || [ -z "$newest" ] ||
            dpkg --compare-versions "$installed" lt "$newest"; then
            echo "$package ${source:-?} ${installed:-none} ${newest:-none}"
        fi
    done
}
mapfile -t stale < <(behind)
if [ ${#stale[@]} -gt 0 ]; then
    say "bringing to the archive's newest: ${stale[*]%% *}"
    apt_get install -y -qq --no-install-recommends "${stale[@]%% *}" >&2
    mapfile -t stale < <(behind)
fi
if [ ${#stale[@]} -gt 0 ]; then
    for line in "${stale[@]}"; do
        read -r package source installed newest <<<"$line"
        say "$package is of $source $installed, the archive's newest source is $newest"
    done
    say "no Windows build from older sources than the archive's; update them with:"
    say "  apt-get update && apt-get install ${stale[*]%% *}"
    exit 1
fi
# Host Qt tools must be the version the Windows Qt is built from.
host_qt=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
if [ "$host_qt" != "${version[qt6-base]}" ]; then
    say "qt6-base-dev-tools $host_qt differs from the source qt6-base ${version[qt6-base]}"
    exit 1
fi

# "SOURCE VERSION" of each library.
print_sources() { for source in "${sources[@]}"; do echo "$source ${version[$source]}"; done; }
if [ "$sources_only" -eq 1 ]; then
    print_sources
    exit 0
fi

# --- The key and the cache -----------------------------------------------------------------------
key=$(
    {
        sha256sum < "$build_script"
        sha256sum < "$toolchain_file"
        print_sources
        dpkg-query -W g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
            binutils-mingw-w64-x86-64 qt6-base-dev-tools cmake
        "$triple-g++-posix" --version | head -n1
    } | sha256sum | cut -c1-16
)
prefix=$cache_root/$key
stamp=.site-presence-complete

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
if ! flock -n 9; then
    say "waiting for another build of the Windows toolchain"
    flock 9
fi

if [ -f "$prefix/$stamp" ]; then
    touch "$prefix/$stamp"
    echo "$prefix"
    exit 0
fi

# Anything else of this key, or a build another run left behind, is incomplete.
rm -rf "$prefix" "$cache_root"/.build-*
work=$(mktemp -d "$cache_root/.build-$key.XXXXXX")
pairs=()
for source in "${sources[@]}"; do pairs+=("$source=${version[$source]}"); done
"$build_script" "$work" "$cache_root/sources" "$prefix" "${pairs[@]}"
echo "${version[*]}" > "$work/prefix/$stamp"
mv "$work/prefix" "$prefix"
rm -rf "$work"

# Old prefixes: keep the newest few.
find "$cache_root" -mindepth 2 -maxdepth 2 -name "$stamp" -printf '%T@ %h\n' | sort -rn |
    tail -n +$((keep_prefixes + 1)) | cut -d' ' -f2- | while IFS= read -r old; do
    say "removing the old prefix $old"
    rm -rf "$old"
done

echo "$prefix"
