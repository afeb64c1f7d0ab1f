#!/usr/bin/env bash
# The Debian packages the project needs, by purpose, on Debian 12 (bookworm) and 13 (trixie).
# What building and testing the program needs is the source package's Build-Depends
# (debian/control; those marked <!nocheck> are the tests'); the lists below hold the rest. Installs
# what is missing for one purpose, and does nothing when all is there:
#   run         build and start the program (./run.sh): the build needs without the tests'
#   package     build the source and binary packages and check them (scripts/test-package.sh):
#               every build need, the tests' included, and Debian's checkers
#   test        build and run every test (./test.sh): package's and more
#   windows-build  build the Windows program and its installer (scripts/build-windows.sh)
#   windows-libraries  build the Windows libraries from Debian's sources
#               (scripts/windows-toolchain.sh, which installs them itself)
#   windows     the Windows build and its tests under Wine (./test-windows.sh): windows-build's
#               and more
#   windows-reproducible  build the Windows program twice and compare the bytes
#               (scripts/test-reproducible-windows.sh): windows-build's and more
#   fresh-root  make the pristine Debian roots of scripts/test-fresh-root.sh
# Each package is there for the reason beside it.
#   scripts/install-deps.sh run|package|test|windows-build|windows-libraries|windows|windows-reproducible|fresh-root
set -euo pipefail
cd "$(dirname "$0")/.."

run_packages=(
    build-essential      # the C++ compiler, make and dpkg-dev (dpkg-checkbuilddeps)
    qt6-qpa-plugins      # Qt's X11 platform plugin, which starts the window
    libproxy1-plugin-gsettings   # GNOME's proxy settings, which Qt Network's libproxy reads
    libproxy1-plugin-kconfig     # KDE's proxy settings, which libproxy reads with kreadconfig5
    xdg-utils            # xdg-open, through which the links start the browser
    fonts-arphic-uming   # a Song-style CJK face, so Chinese text renders
)
package_packages=(
    "${run_packages[@]}"
    lintian appstream desktop-file-utils man-db   # the package's checkers
    xvfb xdotool x11-utils dbus-daemon   # the unpacked program's window, on an X server and bus
)
test_packages=(
    "${package_packages[@]}"
    libbenchmark-dev     # Google Benchmark, for the benchmarks that ./test.sh builds
    # libFuzzer and the sanitizer runtimes: clang and its runtime of the release (clang 14 on
    # Debian 12, 19 on Debian 13), through the packages that follow the release's default clang
    clang libclang-rt-dev
    shellcheck           # every shell file of the project (scripts/check-shell.sh)
)
windows_build_packages=(
    build-essential cmake ninja-build pkg-config   # the build machine's compiler and build tools
    qt6-base-dev liblz4-dev   # picture_embedder, run on the build machine: decodes and packs the pictures
    python3              # the program's icon file (tools/make_ico.py)
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix   # the cross compilers (posix threads)
    binutils-mingw-w64-x86-64   # the cross linker; objdump (the DLLs the portable program imports)
    ca-certificates      # the certificate store the Windows program embeds
    libcurl4-openssl-dev libbrotli-dev zlib1g-dev   # copyright files the third-party notice quotes
    nsis                 # makensis, the installer
    osslsigncode         # signs the program and the installer, when the build is given a signing command
)
windows_libraries_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix   # the cross compilers (posix threads)
    mingw-w64-tools binutils-mingw-w64-x86-64   # the cross pkg-config and binutils
    dpkg-dev             # dpkg-source and dpkg-parsechangelog: the source packages unpacked, dated
    cmake ninja-build make pkg-config perl python3 xz-utils   # the libraries' own build tools
    qt6-base-dev qt6-base-dev-tools   # the build machine's moc, rcc and uic, of the same Qt version
)
windows_packages=(
    "${windows_build_packages[@]}"
    wine wine64                 # runs the tests, the installer and the program (64-bit only)
    fonts-wine                  # Wine's own Tahoma, its dialogs' face (tests/wine/wine-session.sh)
    xvfb xauth xdotool x11-utils imagemagick openbox   # the desktop the program is driven on
)
windows_reproducible_packages=(
    "${windows_build_packages[@]}"
    git                  # the two clones of the commit, in differently named folders
    faketime             # the second build runs at another date
    locales              # localedef: the second build's locale, made in a scratch folder
    diffoscope-minimal   # says where two builds differ
)
fresh_root_packages=(
    mmdebstrap           # the minimal Debian roots
    debian-archive-keyring   # the keys of every Debian release, the roots' included
)

# The build needs of debian/control to hold too, and under which build profile.
build_needs=
case "${1:-}" in
    run) wanted=("${run_packages[@]}"); build_needs=nocheck ;;
    package) wanted=("${package_packages[@]}"); build_needs=all ;;
    test) wanted=("${test_packages[@]}"); build_needs=all ;;
    windows-build) wanted=("${windows_build_packages[@]}") ;;
    windows-libraries) wanted=("${windows_libraries_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    windows-reproducible) wanted=("${windows_reproducible_packages[@]}") ;;
    fresh-root) wanted=("${fresh_root_packages[@]}") ;;
    *) echo "usage: $0 run|package|test|windows-build|windows-libraries|windows|windows-reproducible|fresh-root" >&2; exit 2 ;;
esac

release=$(. /etc/os-release && echo "${ID:-}:${VERSION_CODENAME:-}")
case "$release" in
    debian:bookworm | debian:trixie) ;;
    *) echo "$0: made for Debian 12 (bookworm) and 13 (trixie), not $release; trying anyway" >&2 ;;
esac

profile_option=()
[ "$build_needs" = nocheck ] && profile_option=(-P nocheck)
# dpkg-checkbuilddeps (dpkg-dev) says nothing when every build need is there.
build_needs_met() {
    [ -z "$build_needs" ] ||
        { command -v dpkg-checkbuilddeps >/dev/null &&
            dpkg-checkbuilddeps "${profile_option[@]}" debian/control 2>/dev/null; }
}

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && build_needs_met && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Waits for another package manager (an unattended upgrade, say) rather than failing at once.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" "${apt[@]}" update -qq
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! build_needs_met; then
    echo "Installing the build needs of debian/control${profile_option[*]:+ (${profile_option[*]})}"
    "${sudo_cmd[@]}" "${apt[@]}" build-dep -y -qq --no-install-recommends "${profile_option[@]}" ./
fi
