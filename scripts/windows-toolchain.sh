#!/usr/bin/env bash
# Builds, once, everything the Windows build links, for x86_64-w64-mingw32 with Debian's mingw-w64
# compilers (posix thread model), from Debian's own source packages, into one prefix in a cache
# folder outside the source tree:
#
#   ${SITE_PRESENCE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/site-presence/windows}/KEY
#
# KEY is a hash of this script, the CMake toolchain file, the source package versions, the
# compilers' and the build machine's Qt tools' versions: a change of any of them builds a new
# prefix; an unchanged one is reused at once. The prefix holds static libraries only: Qt 6
# (Core, Gui, Widgets, Network without TLS for the system's proxy settings, Test, the Windows
# platform and the windowsvista style), libcurl (HTTP and HTTPS through Schannel, zlib, brotli),
# zlib, brotli, lz4, GoogleTest and GoogleMock, Google Benchmark and cpp-httplib, each from the
# newest source the archive offers (security updates included), whatever this machine has
# installed. Installs the Debian packages that are missing (and Debian's deb-src entries for the
# mirror the machine already uses), and brings those the build takes from this machine (Qt's host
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
[ "${1:-}" = --sources ] && sources_only=1

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain_file=$(dirname "$script_dir")/cmake/windows-toolchain.cmake
cache_root=${SITE_PRESENCE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/site-presence/windows}
jobs=${SITE_PRESENCE_WINDOWS_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
keep_prefixes=3   # the newest prefixes kept in the cache; older ones are removed

say() { echo "windows-toolchain: $*" >&2; }
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt_get() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# --- Debian packages -----------------------------------------------------------------------------
packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    dpkg-dev cmake ninja-build make pkg-config perl python3 xz-utils
    qt6-base-dev qt6-base-dev-tools   # the build machine's moc, rcc and uic, of the same Qt version
)
missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# --- Debian source packages ----------------------------------------------------------------------
# deb-src entries for the mirrors that serve Debian's own binary packages here, copied from the
# machine's deb822 sources and sources.list (same URIs, suites, components and keys).
deb_src_entries() {
    local debian_uris
    debian_uris=$(apt-cache policy | awk '/^ *-?[0-9]+ .* Packages$/ { uri = $2; next }
        /release .*o=Debian[,$]/ && uri { sub(/\/$/, "", uri); print uri; uri = "" }' | sort -u)
    local deb822=() list=() file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && [[ "$file" != */site-presence-deb-src.sources ]] && deb822+=("$file")
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && list+=("$file")
    done
    # shellcheck disable=SC2016
    [ ${#deb822[@]} -eq 0 ] || awk -v uris="$debian_uris" '
        BEGIN { RS = ""; FS = "\n"; n = split(uris, u, "\n"); for (i = 1; i <= n; i++) debian[u[i]] = 1 }
        {
            binary = 0; wanted = 0; enabled = 1; out = ""
            for (i = 1; i <= NF; i++) {
                line = $i
                if (line ~ /^#/) continue
                if (line ~ /^Types:/) { if (line ~ /[: ]deb( |$)/) binary = 1; line = "Types: deb-src" }
                else if (line ~ /^URIs:/) {
                    m = split(substr(line, 6), list, " ")
                    for (j = 1; j <= m; j++) { sub(/\/$/, "", list[j]); if (list[j] in debian) wanted = 1 }
                } else if (line ~ /^Enabled: *no/) enabled = 0
                out = out line "\n"
            }
            if (binary && wanted && enabled) printf "%s\n", out
        }' "${deb822[@]}"
    [ ${#list[@]} -eq 0 ] || awk -v uris="$debian_uris" '
        BEGIN { n = split(uris, u, "\n"); for (i = 1; i <= n; i++) debian[u[i]] = 1 }
        $1 == "deb" {
            line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
            options = ""
            if (line ~ /^\[/) { options = substr(line, 1, index(line, "]")) " "; line = substr(line, index(line, "]") + 1) }
            split(line, field, " "); uri = field[1]; sub(/\/$/, "", uri)
            if (uri in debian) print "deb-src " options line
        }' "${list[@]}" | sed 's/^/# one-line: /'
}
if ! apt-cache showsrc --only-source qt6-base 2>/dev/null | grep '^Version:' >/dev/null; then
    entries=$(deb_src_entries)
    deb822_entries=$(printf '%s\n' "$entries" | grep -v '^# one-line: ' || true)
    oneline_entries=$(printf '%s\n' "$entries" | sed -n 's/^# one-line: //p')
    [ -n "$deb822_entries$oneline_entries" ] || { say "no Debian mirror found in the apt sources"; exit 1; }
    say "adding deb-src entries for the machine's Debian mirror"
    header="# Debian's source packages from the mirror its binary packages come from (for the Windows build)"
    if [ -n "$deb822_entries" ]; then
        printf '%s\n%s\n' "$header" "$deb822_entries" |
            "${as_root[@]}" tee /etc/apt/sources.list.d/site-presence-deb-src.sources >/dev/null
    fi
    if [ -n "$oneline_entries" ]; then
        printf '%s\n%s\n' "$header" "$oneline_entries" |
            "${as_root[@]}" tee /etc/apt/sources.list.d/site-presence-deb-src.list >/dev/null
    fi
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
        sha256sum < "${BASH_SOURCE[0]}"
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
stage=$work/prefix          # installed here, then moved to $prefix when everything is done
logs=$work/logs
mkdir -p "$stage/share/site-presence" "$logs" "$work/src"
started=$SECONDS
# Nothing of this build's folder (a random name in the builder's home) goes into what the
# libraries embed, so that the program is the same whoever built them, and where: source names
# are ./src/..., and Qt's own prefix (where a Qt program would look for its plugins) is a fixed
# name; the files are installed into the staging folder all the same.
reproducible_flags="-ffile-prefix-map=$work=."
export CFLAGS=$reproducible_flags CXXFLAGS=$reproducible_flags
qt_prefix=/opt/site-presence-windows
say "building the Windows toolchain into $prefix (logs in $logs)"

# The toolchain file of this prefix: the project's, finding this prefix by its own place.
{
    cat <<'EOF'
# The CMake toolchain file for the Windows libraries of this prefix (written by windows-toolchain.sh).
get_filename_component(_sp_own_prefix "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
if(NOT SITE_PRESENCE_WINDOWS_PREFIX AND NOT DEFINED ENV{SITE_PRESENCE_WINDOWS_PREFIX})
    set(SITE_PRESENCE_WINDOWS_PREFIX "${_sp_own_prefix}")
endif()
EOF
    cat "$toolchain_file"
} > "$stage/share/site-presence/windows-toolchain.cmake"
toolchain=("-DCMAKE_TOOLCHAIN_FILE=$stage/share/site-presence/windows-toolchain.cmake"
           "-DSITE_PRESENCE_WINDOWS_PREFIX=$stage")

# Runs a step with its output in a log, shown in part if the step fails.
step() {
    local name=$1; shift
    if ! "$@" > "$logs/$name.log" 2>&1; then
        say "$name failed; the end of $logs/$name.log:"
        tail -n 40 "$logs/$name.log" >&2
        exit 1
    fi
}

# Downloads (once, kept in the cache) and unpacks a source package with Debian's patches applied.
unpack() {
    local source=$1 v=${version[$1]} downloads
    downloads=$cache_root/sources/${source}_${v#*:}
    if ! ls "$downloads"/*.dsc >/dev/null 2>&1; then
        mkdir -p "$downloads.tmp"
        (cd "$downloads.tmp" && apt-get source --only-source --download-only -qq "$source=$v") > "$logs/$source-download.log" 2>&1 || {
            say "downloading $source $v failed:"; cat "$logs/$source-download.log" >&2; exit 1; }
        rm -rf "$downloads" && mv "$downloads.tmp" "$downloads"
    fi
    dpkg-source -x "$downloads"/*.dsc "$work/src/$source" > "$logs/$source-unpack.log" 2>&1
}

cmake_build() {   # cmake_build NAME SOURCE_DIR [CMAKE ARGUMENTS...]
    local name=$1 source_dir=$2; shift 2
    step "$name-configure" cmake -S "$source_dir" -B "$work/build/$name" -G Ninja \
        "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
        -DBUILD_SHARED_LIBS=OFF "$@"
    step "$name-build" cmake --build "$work/build/$name" --parallel "$jobs"
    step "$name-install" cmake --install "$work/build/$name"
}

for source in "${sources[@]}"; do unpack "$source"; done
# Times the libraries would take from the clock (the MIME database's gzip header, the resources'
# dates, __DATE__) are the date of Qt's source package instead.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/src/qt6-base/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# The C libraries first, in parallel with Qt (which brings its own zlib, libpng, libjpeg,
# FreeType, HarfBuzz and PCRE2 inside its static libraries and installs none of them).
build_qt() {
    mkdir -p "$work/build/qt"
    cd "$work/build/qt"
    step qt-configure "$work/src/qt6-base/configure" -prefix "$qt_prefix" -extprefix "$stage" \
        -static -static-runtime -release -xplatform win32-g++ -qt-host-path /usr \
        -nomake examples -nomake tests \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
        -no-dbus -no-icu -no-glib -no-zstd -opengl no \
        -no-openssl -no-feature-sql -no-feature-printsupport -no-feature-concurrent \
        -no-feature-xml -no-feature-androiddeployqt \
        -no-feature-tabletevent \
        -no-ssl -no-feature-direct2d1_1 -no-feature-tuiotouch \
        -- -G Ninja "${toolchain[@]}" \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"
    # Debian's +dfsg source lacks wintab.h, hence no tablet events. Left out too, for a shorter
    # build, what the program never uses: Qt Network's TLS (libcurl does the program's TLS), the
    # Direct2D platform plugin (a second build of the Windows platform's sources; Direct2D itself
    # stays, as Qt Gui's DirectWrite font database needs it) and the TUIO touch input plugin.
    step qt-build cmake --build "$work/build/qt" --parallel "$jobs"
    step qt-install cmake --install "$work/build/qt"
}
build_libraries() {
    # zlib: its own configure script, static only.
    (
        cd "$work/src/zlib"
        step zlib-configure env CHOST=$triple CC=$triple-gcc-posix AR=$triple-ar RANLIB=$triple-ranlib \
            CFLAGS="-O2 $reproducible_flags" ./configure --static --prefix="$stage"
        step zlib-build make -j"$jobs" libz.a
        step zlib-install make install
    )
    # brotli: its CMake project builds shared and static libraries side by side; only the static
    # ones are installed, under the names its pkg-config files give.
    step brotli-configure cmake -S "$work/src/brotli" -B "$work/build/brotli" -G Ninja \
        "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DBROTLI_DISABLE_TESTS=ON
    step brotli-build cmake --build "$work/build/brotli" --parallel "$jobs" \
        --target brotlicommon-static brotlidec-static brotlienc-static
    local part
    mkdir -p "$stage/lib/pkgconfig" "$stage/include"
    for part in common dec enc; do
        cp "$work/build/brotli/libbrotli$part-static.a" "$stage/lib/libbrotli$part.a"
        cp "$work/build/brotli/libbrotli$part.pc" "$stage/lib/pkgconfig/"
    done
    cp -r "$work/src/brotli/c/include/brotli" "$stage/include/"

    # A static link names a library before the ones it needs: brotlidec before brotlicommon.
    # shellcheck disable=SC2016
    sed -i 's/^set(BROTLI_LIBRARIES ${BROTLICOMMON_LIBRARY} ${BROTLIDEC_LIBRARY})$/set(BROTLI_LIBRARIES ${BROTLIDEC_LIBRARY} ${BROTLICOMMON_LIBRARY})/' \
        "$work/src/curl/CMake/FindBrotli.cmake"
    # shellcheck disable=SC2016
    grep -q '^set(BROTLI_LIBRARIES ${BROTLIDEC_LIBRARY} ' "$work/src/curl/CMake/FindBrotli.cmake"
    cmake_build curl "$work/src/curl" \
        -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DPICKY_COMPILER=OFF \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_WINDOWS_SSPI=ON \
        -DCURL_ZLIB=ON -DCURL_BROTLI=ON -DCURL_ZSTD=OFF \
        -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF \
        -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DENABLE_ARES=OFF -DENABLE_THREADED_RESOLVER=ON \
        -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
        -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
    cmake_build lz4 "$work/src/lz4/build/cmake" \
        -DLZ4_BUILD_CLI=OFF -DLZ4_BUILD_LEGACY_LZ4C=OFF -DBUILD_STATIC_LIBS=ON
    cmake_build googletest "$work/src/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    # Debian's benchmark source reads no version from git: it is given.
    cmake_build benchmark "$work/src/benchmark" -DGIT_VERSION="${version[benchmark]%%-*}" \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF
    # cpp-httplib (the tests' local HTTP server): split into a header and a compiled source and
    # built as a static library with zlib and brotli, as Debian builds it (without TLS).
    cmake_build cpp-httplib "$work/src/cpp-httplib" -DHTTPLIB_COMPILE=ON \
        -DHTTPLIB_USE_OPENSSL_IF_AVAILABLE=OFF -DHTTPLIB_REQUIRE_ZLIB=ON -DHTTPLIB_REQUIRE_BROTLI=ON
    cat > "$stage/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$stage
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library
Version: ${version[cpp-httplib]%%+*}
Requires.private: zlib, libbrotlicommon, libbrotlidec, libbrotlienc
Libs: -L\${libdir} -lhttplib
Libs.private: -lws2_32 -lcrypt32
Cflags: -I\${includedir} -DCPPHTTPLIB_ZLIB_SUPPORT -DCPPHTTPLIB_BROTLI_SUPPORT
EOF
}

build_libraries &
libraries=$!
build_qt &
qt=$!
failed=0
wait "$libraries" || failed=1
wait "$qt" || failed=1
[ "$failed" -eq 0 ] || exit 1

# A static-only prefix: each pkg-config file names everything a link needs in Requires and Libs,
# so that pkg_check_modules gives a complete static link line.
for pc in "$stage"/lib/pkgconfig/*.pc; do
    awk '
        /^Requires.private:/ { req_private = substr($0, index($0, ":") + 1); next }
        /^Libs.private:/ { libs_private = substr($0, index($0, ":") + 1); next }
        { line[++n] = $0 }
        END {
            has_requires = 0
            for (i = 1; i <= n; i++) if (line[i] ~ /^Requires:/) has_requires = 1
            for (i = 1; i <= n; i++) {
                l = line[i]
                if (l ~ /^Requires:/ && req_private != "") l = l (l ~ /: *$/ ? "" : ",") req_private
                if (l ~ /^Libs:/ && index(l, libs_private) == 0) l = l libs_private
                print l
                if (l ~ /^Version:/ && !has_requires && req_private != "") print "Requires:" req_private
            }
        }' "$pc" > "$pc.new"
    mv "$pc.new" "$pc"
done
# curl's CMake project leaves the static library's define out of its pkg-config file.
grep -q '^Cflags:.*-DCURL_STATICLIB' "$stage/lib/pkgconfig/libcurl.pc" ||
    sed -i 's/^Cflags:.*/& -DCURL_STATICLIB/' "$stage/lib/pkgconfig/libcurl.pc"

# Paths inside the prefix's text files name the final place, not the staging one.
grep -rlIF "$stage" "$stage" | while IFS= read -r file; do
    sed -i "s|$stage|$prefix|g" "$file"
done
rm -rf "$stage/share/doc" "$stage/share/man"

# The source package and version of each library, for the third-party notice.
print_sources > "$stage/share/site-presence/sources.txt"
echo "${version[*]}" > "$stage/$stamp"
mv "$stage" "$prefix"
rm -rf "$work"
say "built in $((SECONDS - started)) s"

# Old prefixes: keep the newest few.
find "$cache_root" -mindepth 2 -maxdepth 2 -name "$stamp" -printf '%T@ %h\n' | sort -rn |
    tail -n +$((keep_prefixes + 1)) | cut -d' ' -f2- | while IFS= read -r old; do
    say "removing the old prefix $old"
    rm -rf "$old"
done

echo "$prefix"
