#!/usr/bin/env bash
# Installs the Debian packages that are missing for one purpose: "run" (build and start the
# program), "test" (build and run every test) or "windows" (the Windows build and its tests under
# Wine). Does nothing when all are there.
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build pkg-config
    libcurl4-openssl-dev
    qt6-base-dev qt6-qpa-plugins
    libxcb1-dev          # the window's X11 state without a task bar button
    libfontconfig-dev    # fontconfig started beside the application
    liblz4-dev           # the pictures the program keeps packed
    xdg-utils            # xdg-open, through which the links start the browser
    fonts-arphic-uming   # a Song-style CJK face, so Chinese text renders
)
test_packages=(
    "${run_packages[@]}"
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev           # the reference decoder the tests compare with
    libcpp-httplib-dev   # the local HTTP server of the network tests
    xvfb xauth xdotool x11-utils imagemagick
    openbox metacity xfwm4   # real window managers for the X11 tests
    qt6ct                # a dark colour scheme, as users set one, for the window tests
    libxcb-xfixes0-dev   # the cursor the X server shows, read back by a window test
    python3-pil xfonts-wqy fonts-wqy-zenhei fonts-dejavu-core   # the artwork check (draw_assets.py)
    librsvg2-bin         # the artwork check renders the scalable icon
    libbrotli-dev zlib1g-dev   # compressed bodies served by the request layer's tests
    xclip                # the X clipboard, read and offered by the input tests
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0   # the AT-SPI test's session and bus
    clang libclang-rt-14-dev   # libFuzzer and the sanitizer runtimes
    lintian appstream desktop-file-utils man-db   # the package's checkers
)
# The Windows build and its tests under Wine (./test-windows.sh); the cross compiler and the rest of
# the toolchain's own needs scripts/windows-toolchain.sh installs itself.
windows_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix   # the cross compilers (posix threads)
    binutils-mingw-w64-x86-64   # objdump: the DLLs the portable program imports
    wine wine64                 # runs the tests, the installer and the program (64-bit only)
    fonts-wine                  # Wine's own Tahoma, its dialogs' face (tests/windows/wine-session.sh)
    nsis                        # makensis, the installer
    osslsigncode                # checks signatures, when a build is signed
    xvfb xauth xdotool x11-utils imagemagick openbox   # the desktop the program is driven on
)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    *) echo "usage: $0 run|test|windows" >&2; exit 2 ;;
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
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
