#!/usr/bin/env bash
# Builds the Windows libraries of scripts/windows-toolchain.sh (which sets the machine up, picks
# the sources and keeps the cache; see there) for x86_64-w64-mingw32, from Debian's source
# packages at the versions given, into a staging prefix WORK/prefix whose text files name PREFIX,
# the place windows-toolchain.sh then moves it to. Source packages are downloaded once into
# DOWNLOADS. Only what decides the libraries' bytes is here: windows-toolchain.sh's cache key
# is a hash of this file, the CMake toolchain file, the versions and the compilers.
#   scripts/build-windows-libraries.sh WORK DOWNLOADS PREFIX SOURCE=VERSION...
set -euo pipefail
if [ $# -lt 4 ]; then
    echo "usage: $0 WORK DOWNLOADS PREFIX SOURCE=VERSION..." >&2
    exit 2
fi
work=$1 downloads_root=$2 prefix=$3
shift 3
sources=()
declare -A version
for pair in "$@"; do
    sources+=("${pair%%=*}")
    version[${pair%%=*}]=${pair#*=}
done

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain_file=$(dirname "$script_dir")/cmake/windows-toolchain.cmake
jobs=${SITE_PRESENCE_WINDOWS_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
say() { echo "windows-toolchain: $*" >&2; }

stage=$work/prefix          # installed here; its text files name $prefix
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
    downloads=$downloads_root/${source}_${v#*:}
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
    # shellcheck disable=SC2016 # CMake's own ${...}, written as they stand
    sed -i 's/^set(BROTLI_LIBRARIES ${BROTLICOMMON_LIBRARY} ${BROTLIDEC_LIBRARY})$/set(BROTLI_LIBRARIES ${BROTLIDEC_LIBRARY} ${BROTLICOMMON_LIBRARY})/' \
        "$work/src/curl/CMake/FindBrotli.cmake"
    # shellcheck disable=SC2016 # CMake's own ${...}, written as they stand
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
for source in "${sources[@]}"; do echo "$source ${version[$source]}"; done \
    > "$stage/share/site-presence/sources.txt"
say "built in $((SECONDS - started)) s"
