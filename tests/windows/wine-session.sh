#!/usr/bin/env bash
# Runs a command in a Windows session of its own: a fresh Wine prefix in a temporary folder, on a
# private Xvfb under a window manager (openbox unless --wm names another), with a private home,
# and nothing from the caller's session (display, bus, locale, Wine or Qt settings). Crashes are
# reported instead of held in Wine's debugger; Wine's own messages are off. The prefix, the home
# and every Wine process of the prefix are gone when the command ends; its status is the
# command's.
#   wine-session.sh [--wm openbox|metacity|xfwm4] COMMAND [ARGUMENTS...]
# The command sees WINEPREFIX, WINEDEBUG, DISPLAY and HOME, and WINE_SESSION_WORK, a scratch
# folder of its own beside the prefix.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${WINE_SESSION_INNER:-}" ]; then
    window_manager=openbox
    if [ "${1:-}" = --wm ]; then
        window_manager=${2:?--wm needs the name of a window manager}
        shift 2
    fi
    [ $# -gt 0 ] || { echo "usage: $0 [--wm openbox|metacity|xfwm4] COMMAND [ARGUMENTS...]" >&2; exit 2; }
    exec env -i PATH=/usr/local/bin:/usr/bin:/bin WINE_SESSION_INNER=1 \
        "$root/tests/window/with-xvfb.sh" --wm "$window_manager" "$0" "$@"
fi
unset WINE_SESSION_INNER

work=$(mktemp -d -t wine-session.XXXXXX)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8 WINE_SESSION_WORK=$work/scratch
# No menu entries, icons or file types in the (private) home from Wine's shell integration.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
mkdir -p "$HOME" "$WINE_SESSION_WORK"
command_pid=
cleanup() {
    [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

wine wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# Wine's own Tahoma, when Debian's fonts-wine is there, is found only in the prefix's Fonts
# folder; the host's faces (the Song face for Chinese text, among them) Wine finds by itself.
for font in /usr/share/wine/fonts/tahoma*.ttf; do
    [ -f "$font" ] && cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "$0: Wine made no prefix" >&2; exit 1; }

"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
