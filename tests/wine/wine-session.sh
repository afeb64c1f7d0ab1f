#!/usr/bin/env bash
# Runs a command in a Windows session of its own: a fresh Wine prefix in a temporary folder, on a
# private Xvfb under a window manager (openbox unless --wm names another), with a private home,
# and nothing from the caller's session (display, bus, locale, Wine or Qt settings). Crashes are
# reported instead of held in Wine's debugger; Wine's own messages are off. The prefix, the home
# and every Wine process of the prefix are gone when the command ends; its status is the
# command's.
#   wine-session.sh [--wm openbox|metacity|xfwm4] [--keep-server] COMMAND [ARGUMENTS...]
# Debian's wineserver ends the moment the prefix's last program does, and a program that starts
# in that moment reaches a server on its way out: Wine stops it at once, with status 1 ("wine
# client error: recvmsg: Connection reset by peer"). Programs started one after another, or many
# at a time as CTest starts them, meet that now and then. With --keep-server one wineserver runs
# for the whole command, started before it with the prefix's services and ended after it; the
# command must then not wait for the server to end (wineserver -w).
# The command sees WINEPREFIX, WINEDEBUG, DISPLAY and HOME, and WINE_SESSION_WORK, a scratch
# folder of its own beside the prefix.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${WINE_SESSION_INNER:-}" ]; then
    window_manager=openbox
    keep_server=
    while [ $# -gt 0 ]; do
        case "$1" in
            --wm) window_manager=${2:?--wm needs the name of a window manager}; shift 2 ;;
            --keep-server) keep_server=1; shift ;;
            *) break ;;
        esac
    done
    [ $# -gt 0 ] || {
        echo "usage: $0 [--wm openbox|metacity|xfwm4] [--keep-server] COMMAND [ARGUMENTS...]" >&2
        exit 2
    }
    # Without address space randomisation (setarch -R, inherited by every process of the
    # session). Debian's Wine has no preloader to hold its fixed addresses free before the
    # system places the program's own mappings, so now and then a randomised mapping takes the
    # place of Windows' shared user data page and Wine stops the program at once with status 1
    # ("failed to map the shared user data": shown only with WINEDEBUG=err+all).
    exec env -i PATH=/usr/local/bin:/usr/bin:/bin WINE_SESSION_INNER=1 \
        WINE_SESSION_KEEP_SERVER=$keep_server \
        setarch "$(uname -m)" --addr-no-randomize \
        "$root/tests/window/support/with-xvfb.sh" --wm "$window_manager" "$0" "$@"
fi
keep_server=${WINE_SESSION_KEEP_SERVER:-}
unset WINE_SESSION_INNER WINE_SESSION_KEEP_SERVER

work=$(mktemp -d -t wine-session.XXXXXX)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8 WINE_SESSION_WORK=$work/scratch
# No menu entries, icons or file types in the (private) home from Wine's shell integration.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
mkdir -p "$HOME" "$WINE_SESSION_WORK"
command_pid=
# shellcheck disable=SC2317 # run from a trap, which shellcheck 0.9 does not follow
cleanup() {
    # Each step may find nothing to do; none may end the script before the last one.
    [ -z "$command_pid" ] || kill "$command_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Each program here waits for the server of the one before it to end first (see above).
# Every Wine call has a time limit: a dialog that nobody answers ends the session, not CI.
within() { timeout --kill-after=10 "$@"; }
within 120 wine wineboot -i >/dev/null 2>&1 || { echo "$0: wineboot failed" >&2; exit 1; }
within 120 wineserver -w || { echo "$0: wineboot's processes did not end" >&2; exit 1; }
within 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
    { echo "$0: the crash dialog could not be turned off" >&2; exit 1; }
# Wine's own Tahoma, when Debian's fonts-wine is there, is found only in the prefix's Fonts
# folder; the host's faces (the Song face for Chinese text, among them) Wine finds by itself.
for font in /usr/share/wine/fonts/tahoma*.ttf; do
    [ -f "$font" ] && cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
within 120 wineserver -w || { echo "$0: Wine's processes did not end after the set-up" >&2; exit 1; }
[ -f "$WINEPREFIX/system.reg" ] || { echo "$0: Wine made no prefix" >&2; exit 1; }
grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" ||
    { echo "$0: Wine's crash dialog is still on" >&2; exit 1; }
if [ -n "$keep_server" ]; then
    # -p without a time: the server stays until it is killed (cleanup). It is ready for
    # programs when the command returns.
    wineserver -p
    # The first program starts the prefix's services (services.exe, winedevice.exe, ...), which
    # then stay with the server and keep the first program's standard output and error open: a
    # test started first would never reach the end of its output, as CTest reads it. Started
    # here by a program of their own, they hold nothing of the command's.
    within 60 wine cmd /c exit </dev/null >/dev/null 2>&1 ||
        { echo "$0: Wine's services did not start" >&2; exit 1; }
fi

"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
