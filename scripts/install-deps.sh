#!/usr/bin/env bash
# The one list of the Debian packages the project needs, by purpose. Installs those that are
# missing for one purpose, and does nothing when all are there:
#   run         build and start the program (./run.sh)
#   package     build the Debian package and check it (scripts/test-package.sh); run's and more
#   test        build and run every test (./test.sh): package's and more
#   windows-build  build the Windows program and its installer (scripts/build-windows.sh); the
#               Windows libraries' own build needs are installed by scripts/windows-toolchain.sh
#   windows     the Windows build and its tests under Wine (./test-windows.sh): windows-build's
#               and more
#   windows-reproducible  build the Windows program twice and compare the bytes
#               (scripts/test-reproducible-windows.sh): windows-build's and more
#   fresh-root  make the pristine Debian 12 root of scripts/test-fresh-root.sh
# Each package is there for the reason beside it.
#   scripts/install-deps.sh run|package|test|windows-build|windows|windows-reproducible|fresh-root
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build pkg-config   # the C++ compiler and the build tools
    libcurl4-openssl-dev # the HTTP requests (opened at the first query)
    libproxy1-plugin-gsettings   # GNOME's proxy settings, which Qt Network's libproxy reads
    libproxy1-plugin-kconfig     # KDE's proxy settings, which libproxy reads with kreadconfig5
    qt6-base-dev qt6-qpa-plugins   # the window: Qt 6 Widgets and its X11 platform plugin
    libxcb1-dev          # the window's X11 state without a task bar button
    libfontconfig-dev    # fontconfig started beside the application
    liblz4-dev           # the pictures the program keeps packed
    xdg-utils            # xdg-open, through which the links start the browser
    fonts-arphic-uming   # a Song-style CJK face, so Chinese text renders
)
package_packages=(
    "${run_packages[@]}"
    dpkg-dev             # the package's library dependencies, build flags and changelog
    lintian appstream desktop-file-utils man-db   # the package's checkers
    xvfb xdotool x11-utils dbus-daemon   # the unpacked program's window, on an X server and bus
)
test_packages=(
    "${package_packages[@]}"
    libgtest-dev libgmock-dev libbenchmark-dev   # GoogleTest and Google Benchmark
    libicu-dev           # the reference decoder the tests compare with
    libcpp-httplib-dev   # the local HTTP server of the network tests
    imagemagick          # screenshots of the X server (import), looked at by the tests
    openbox metacity xfwm4   # real window managers for the X11 tests
    qt6ct                # a dark colour scheme, as users set one, for the window tests
    libxcb-xfixes0-dev   # the cursor the X server shows, read back by a window test
    python3-pil xfonts-wqy fonts-wqy-zenhei fonts-dejavu-core   # the artwork check (draw_assets.py)
    librsvg2-bin         # the artwork check renders the scalable icon
    libbrotli-dev zlib1g-dev   # compressed bodies served by the request layer's tests
    libproxy1-plugin-webkit   # libproxy runs automatic proxy configuration scripts (the proxy tests)
    libkf5config-bin     # kreadconfig5, as a KDE desktop has it, for libproxy's KDE plugin (the proxy tests)
    xclip                # the X clipboard, read and offered by the input tests
    at-spi2-core python3-gi gir1.2-atspi-2.0   # the AT-SPI test: the accessibility bus, its client
    clang libclang-rt-14-dev   # libFuzzer and the sanitizer runtimes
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
    debootstrap          # the minimal Debian 12 root
)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    package) wanted=("${package_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    windows-build) wanted=("${windows_build_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    windows-reproducible) wanted=("${windows_reproducible_packages[@]}") ;;
    fresh-root) wanted=("${fresh_root_packages[@]}") ;;
    *) echo "usage: $0 run|package|test|windows-build|windows|windows-reproducible|fresh-root" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Waits for another package manager (an unattended upgrade, say) rather than failing at once.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" "${apt[@]}" update -qq
"${sudo_cmd[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
