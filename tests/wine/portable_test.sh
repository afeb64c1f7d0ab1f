#!/usr/bin/env bash
# The portable program under Wine, in a fresh prefix on a private Xvfb under openbox: a 64-bit
# graphical Windows program with its third-party notice beside it, that needs no DLL beyond
# Windows' own, copied alone into a folder of its own (a Chinese name with a blank) and into a
# second one, shows its window from either, ends with status 0 on "X", and leaves nothing behind:
# drive C and the registry hold afterwards what they held before, but for the copied file.
#   portable_test.sh EXE
# Wine exits 0 (or 53, silently) when a program cannot start, so every check looks at effects.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${WINEPREFIX:-}" ]; then
    "$here/../../scripts/install-deps.sh" windows || exit 1
    exec "$here/wine-session.sh" "$0" "$@"
fi
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 EXE" >&2
    exit 2
fi
exe=$(realpath "$1")

# shellcheck source=wine_driver.sh
source "$here/wine_driver.sh"
# shellcheck source=prefix_snapshot.sh
source "$here/prefix_snapshot.sh"

check "a 64-bit graphical Windows program" is_64_bit_windows_program "$exe"
# Handed out with its licences: the third-party notice stands beside it.
check "the third-party notice stands beside it, naming Qt's licence" \
    grep -q "^  Licence: LGPL-3 or GPL-3" "$(dirname "$exe")/third-party-notices.txt"
# Every DLL it imports is one of Windows' own: Wine has each of those in system32; a DLL of the
# compiler's runtime, Qt or libcurl would be missing there.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
# The api-ms-win-* names are Windows' API sets, which its loader maps onto its own DLLs.
foreign=$(for dll in $imports; do
    [[ "$dll" == api-ms-win-* ]] && continue
    find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll" | grep -q . || echo "$dll"
done)
check "it imports Windows' own DLLs only ($(echo "$imports" | wc -w) of them)" test -z "$foreign"
[ -n "$foreign" ] && echo "     not Windows' own: $foreign"

# Started from folder $1 (a Unix path inside drive C or outside it): the window appears, without
# the DLLs that only a query needs, and a click on "X" ends the program with status 0.
run_from() {
    local folder=$1 where=$2 pid wid status early loaded=$WINE_SESSION_WORK/loaded-dlls.txt
    mkdir -p "$folder"
    cp "$exe" "$folder/site-presence.exe"
    # Wine's loader names each DLL as it maps it.
    (cd "$folder" && WINEDEBUG=+loaddll exec wine site-presence.exe) >/dev/null 2>"$loaded" &
    pid=$!
    wid=$(wait_for_program_window site-presence.exe)
    check "started from $where, its window appears" test -n "$wid"
    if [ -n "$wid" ]; then
        # WinHTTP (the proxy query) and Secur32 wait for the first query: Secur32 brings
        # Windows' Kerberos and NTLM packages as it starts.
        early=$(grep -ioE 'Loaded L"[^"]*\\(winhttp|secur32)\.dll"' "$loaded")
        check "started from $where, the window stands without WinHTTP or Secur32 loaded" \
            test -z "$early"
        [ -n "$early" ] && echo "     loaded: $(echo "$early" | tr '\n' ' ')"
        check "started from $where, the window measures 499 x 242" \
            test "$(window_geometry "$wid" | cut -d' ' -f3-)" = "499 242"
        sleep 0.5
        click_in "$wid" 480 16
    fi
    wait_for_end "$pid" 100
    status=0
    wait "$pid" 2>/dev/null || status=$?
    check "started from $where, \"X\" ends it with status 0 (status $status)" test "$status" -eq 0
    kill "$pid" 2>/dev/null
    settle
    rm -f "$folder/site-presence.exe"
}

drive_c=$WINEPREFIX/drive_c
# Wine writes its display driver's and monitors' records when the first program of a prefix opens
# a window: Wine's own Notepad does that before the comparison starts.
wine notepad.exe >/dev/null 2>&1 &
notepad=$!
wait_for_program_window notepad.exe >/dev/null
wineserver -k
wait "$notepad" 2>/dev/null
settle
prefix_snapshot >"$WINE_SESSION_WORK/before"
run_from "$drive_c/users/Public/随便 一个 文件夹" 'C:\users\Public\随便 一个 文件夹'
run_from "$WINE_SESSION_WORK/outside drive C" "a folder outside drive C"
rmdir "$drive_c/users/Public/随便 一个 文件夹"
prefix_snapshot >"$WINE_SESSION_WORK/after"

# What the runs left, but for one thing Wine itself does at every start: it rewrites the time
# stamp of its display driver's record (DriverDateData).
leftover=$(comm -13 "$WINE_SESSION_WORK/before" "$WINE_SESSION_WORK/after" |
    grep -vF '\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000] "DriverDateData"=')
gone=$(comm -23 "$WINE_SESSION_WORK/before" "$WINE_SESSION_WORK/after" |
    grep -vF '\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000] "DriverDateData"=')
check "the runs wrote no file and no registry value" test -z "$leftover"
[ -n "$leftover" ] && printf '     new: %s\n' "$leftover"
check "the runs removed nothing" test -z "$gone"
[ -n "$gone" ] && printf '     gone: %s\n' "$gone"
finish
