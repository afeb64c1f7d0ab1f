#!/usr/bin/env bash
# DLLs planted beside the Windows programs under Wine, in a fresh prefix on a private Xvfb: one of
# each name that the installer, the program or the uninstaller loads, built here with the mingw-w64
# compiler (planted/marking_dll.cpp), each leaving a mark when it is loaded. None may be loaded, as
# the program starts or at its first query, from beside the setup in Downloads, beside the portable
# program in Downloads, beside the installed program or beside the uninstaller; the setup still
# installs, the program still shows its counts, the uninstaller still removes it.
#   planted_dlls_test.sh INSTALLER STAND_IN_ENGINES
# Wine is both kinder and harsher than Windows, so the test first shows what it can prove:
# - Wine prefers its own builtin DLL to one in the program's folder for most names; the planted
#   names are therefore set to native first (WINEDLLOVERRIDES), as Windows takes any DLL it finds,
#   and a control program that searches as Windows does unrestricted (planted/plain_loader.cpp)
#   must load each planted DLL; a name it does not load is not counted.
# - Wine has no KnownDLLs: the KnownDLLs (packaging/windows/known-dlls.txt) are not planted, nor
#   Wine's own modules (wine*), which Windows has none of.
# - Wine's own DLLs load DLLs that Windows' do not (Wine's user32 imports version.dll, its
#   comctl32 loads uxtheme.dll), before the NSIS stub's first instruction; and Wine resolves its
#   own DLLs' delay-loaded imports (uxtheme's msimg32.dll) without the program's restriction,
#   where Windows' own DLLs search System32 alone. Those names, found in the unplanted runs
#   (Wine's relay log of the process's start and of its delay-load resolver,
#   LdrResolveDelayLoadedAPI), are named and not planted where Wine would load them.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -z "${WINEPREFIX:-}" ]; then
    "$root/scripts/install-deps.sh" windows || exit 1
    exec "$here/wine-session.sh" "$0" "$@"
fi
if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 INSTALLER STAND_IN_ENGINES" >&2
    exit 2
fi
installer=$(realpath "$1")
engines=$(realpath "$2")

# shellcheck source=wine_driver.sh
source "$here/wine_driver.sh"
work=$WINE_SESSION_WORK
product_name=$(sed -n 's/^Name=//p' "$root/packaging/site-presence.desktop")
program_dir="$WINEPREFIX/drive_c/Program Files/$product_name"
program_windows_path="C:\\Program Files\\$product_name\\site-presence.exe"
# The user of the prefix is the one running the test.
downloads="$WINEPREFIX/drive_c/users/$(id -un)/Downloads"
known=$(grep -v '^#' "$root/packaging/windows/known-dlls.txt")
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

compiler=x86_64-w64-mingw32-g++-posix
if ! command -v "$compiler" >/dev/null || [ ! -d "$wine_dlls" ]; then
    echo "SKIP no $compiler or no Wine DLLs in $wine_dlls: nothing to plant"
    echo "0 passed, 0 failed"
    exit 0
fi
# The DLL that marks its loading and the control program that loads a name unrestricted.
# shellcheck disable=SC2317 # run by check
build_planted() {
    "$compiler" -O2 -Wall -Wextra -shared -static -s -o "$work/marking.dll" \
        "$here/planted/marking_dll.cpp" &&
        "$compiler" -O2 -Wall -Wextra -municode -static -s -o "$work/plain_loader.exe" \
            "$here/planted/plain_loader.cpp"
}
check "the planted DLL and the control program build" build_planted
[ "$failed" -eq 0 ] || finish

stand_in_pid=
program_pid=
trap '[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null; [ -n "$stand_in_pid" ] && kill "$stand_in_pid" 2>/dev/null' EXIT
requests=$work/requests.log
start_stand_in_engines "$engines" "$requests"
check "the stand-in engines listen on 127.0.0.1" test -n "$stand_in_host"
# The prefix's services and desktop start with a program of their own, so that the logs below hold
# the loads of the program under test alone.
wine notepad.exe >/dev/null 2>&1 &
notepad=$!
wait_for_program_window notepad.exe >/dev/null
kill "$notepad"
wait "$notepad" 2>/dev/null

# The DLLs (lower case) that Wine's log $1 (WINEDEBUG=+loaddll) says were mapped.
loaded_names() {
    sed -n 's/.*trace:loaddll:.* Loaded L"\([^"]*\)".*/\1/p' "$1" | sed 's/.*\\//' |
        tr '[:upper:]' '[:lower:]' | grep -E '\.(dll|drv)$' | sort -u
}

# run_and_query LOG FOLDER COMMAND: starts the program (its Windows path or a file in FOLDER) with
# Wine's loader log in LOG, queries example.com through the stand-in engines, checks that the
# count of the first row is shown, and ends it with "X".
run_and_query() {
    local log=$1 folder=$2 program=$3 wid count
    : >"$requests"
    (cd "$folder" && http_proxy="http://$stand_in_host" WINEDEBUG=$logged exec wine "$program") \
        >/dev/null 2>"$log" &
    program_pid=$!
    wid=$(wait_for_program_window site-presence.exe)
    check "$what: the window appears" test -n "$wid"
    if [ -n "$wid" ]; then
        sleep 1
        query_example_com "$wid" "$requests"
        check "$what: the query sends the twelve requests ($(wc -l <"$requests"))" \
            test "$(wc -l <"$requests")" -ge 12
        if ! xdotool getwindowname "$wid" >/dev/null 2>&1; then
            check "$what: the window stands after the query" false
            wid=
        fi
    fi
    if [ -n "$wid" ]; then
        read -r x y _ _ <<<"$(window_geometry "$wid")"
        import -window root -crop "499x242+$x+$y" +repage "$work/shown.png"
        count=$(pixels_in_ink "$work/shown.png" 65x25+80+112 blue)
        check "$what: the first row's count is shown in blue ($count pixels)" test "$count" -ge 8
        click_in "$wid" 480 16
    fi
    wait_for_end "$program_pid" 100
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=
    settle
}

# --- What the installer, the program and the uninstaller load, unplanted, and which of those
# Wine's delay-load resolver loads: Wine's relay log shows its calls, and the loader's log the
# DLLs mapped within them.
check "Wine's relay log can show its delay-load resolver" \
    wine_within 60 reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
    /d 'ntdll.LdrResolveDelayLoadedAPI' /f
settle
logged=+loaddll,+relay
mkdir -p "$downloads/clean"
cp "$installer" "$downloads/clean/"
what="unplanted"
(cd "$downloads/clean" && WINEDEBUG=$logged exec timeout --kill-after=10 120 wine "$(basename "$installer")" /S) \
    >/dev/null 2>"$work/setup.log"
settle
check "unplanted, the setup installs the program" test -s "$program_dir/site-presence.exe"
[ "$failed" -eq 0 ] || finish
run_and_query "$work/program.log" "$work" "$program_windows_path"
(cd "$program_dir" && WINEDEBUG=$logged exec timeout --kill-after=10 120 wine uninstall.exe /S) \
    >/dev/null 2>"$work/uninstall.log"
settle
check "unplanted, the uninstaller removes the program" test ! -e "$program_dir"
cat "$work/setup.log" "$work/program.log" "$work/uninstall.log" >"$work/all.log"
names=$(loaded_names "$work/all.log" | grep -vxF "$known" | grep -v '^wine')
echo "     loaded, neither KnownDLLs nor Wine's own: $(echo "$names" | wc -w) names"
# The DLLs mapped within a call of Wine's delay-load resolver, thread by thread, in the logs given.
wine_delay_loads() {
    awk '
    /:Call ntdll\.LdrResolveDelayLoadedAPI\(/ { depth[substr($0, 1, 4)]++ }
    /:Ret  ntdll\.LdrResolveDelayLoadedAPI\(/ { depth[substr($0, 1, 4)]-- }
    /trace:loaddll:.* Loaded L"/ && depth[substr($0, 1, 4)] > 0 {
        sub(/" at .*/, ""); sub(/.*\\/, ""); print tolower($0) }' "$@" | sort -u
}
program_wine_delay_loads=$(wine_delay_loads "$work/program.log")
nsis_wine_delay_loads=$(wine_delay_loads "$work/setup.log" "$work/uninstall.log")
# The DLLs mapped, in the logs given, before the process's entry point (before "Starting thread
# proc" in its first thread), that it does not import itself: what its imports load in turn.
before_entry_loads() {
    awk '
    /:Starting thread proc / { started[substr($0, 1, 4)] = 1 }
    /trace:loaddll:.* Loaded L"/ && !started[substr($0, 1, 4)] {
        sub(/" at .*/, ""); sub(/.*\\/, ""); print tolower($0) }' "$@" | sort -u
}
stub_imports=$(x86_64-w64-mingw32-objdump -p "$installer" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
wine_stub_imports=$(before_entry_loads "$work/setup.log" "$work/uninstall.log" | grep -vxF "$stub_imports")

# native_first NAMES: Wine's DLL overrides with the DLLs of those names native first, as Windows
# takes the DLL it finds.
wine_overrides=$WINEDLLOVERRIDES
# shellcheck disable=SC2001 # a list of lines, each losing its own ".dll"
native_first() { echo "$wine_overrides;$(sed 's/\.dll$//' <<<"$1" | paste -sd,)=n,b"; }
# plant FOLDER NAMES: a planted DLL of each name in FOLDER.
plant() {
    mkdir -p "$1"
    for name in $2; do cp "$work/marking.dll" "$1/$name"; done
}
# The planted DLLs of folder $1 that left a mark or that Wine's log $2 says it mapped from there.
planted_loads() {
    local folder=$1 base
    base=$(basename "$folder")
    {
        for mark in "$folder"/*.loaded; do
            [ -e "$mark" ] && basename "$mark" .loaded
        done
        grep -ioE "trace:loaddll:.* Loaded L\"[^\"]*\\\\$base\\\\[^\"\\\\]*\.(dll|drv)\"" "$2" |
            sed 's/.*\\//; s/"$//'
    } | tr '[:upper:]' '[:lower:]' | sort -u
}
# check_planted WHAT FOLDER LOG COUNT: none of the COUNT planted DLLs of FOLDER was loaded.
check_planted() {
    local loaded
    loaded=$(planted_loads "$2" "$3")
    check "$1: none of the $4 planted DLLs is loaded" test -z "$loaded"
    [ -n "$loaded" ] && echo "     loaded: $(echo "$loaded" | tr '\n' ' ')"
}

# --- The control, for each name on its own: unrestricted, the planted DLL is loaded from the
# program's folder, and the control runs to its end with it (a name such as kernelbase.dll, which
# Wine maps into every process, Wine cannot run planted).
provable=
unprovable=
for name in $names; do
    folder="$downloads/control-${name%.*}"
    mkdir -p "$folder"
    cp "$work/marking.dll" "$folder/$name"
    cp "$work/plain_loader.exe" "$folder/"
    status=0
    (cd "$folder" && WINEDLLOVERRIDES=$(native_first "$name") exec timeout --kill-after=10 60 \
        wine plain_loader.exe "$name") >/dev/null 2>&1 ||
        status=$?
    if [ "$status" -eq 1 ] && [ -e "$folder/$name.loaded" ]; then
        provable="$provable$name"$'\n'
    else
        unprovable="$unprovable $name"
    fi
done
settle
provable=${provable%$'\n'}
check "the control loads a planted DLL of $(echo "$provable" | grep -c .) of the $(echo "$names" | wc -w) names from its folder" \
    test -n "$provable"
[ -n "$unprovable" ] && echo "     not planted, Wine loads its own or cannot run with one planted:$unprovable"
# Not planted where Wine, not the program, would load them: beside the programs, what Wine's
# delay-load resolver loads; beside the NSIS stub, that and what Wine's DLLs of its imports load
# before its first instruction (its own imports are planted).
program_names=$(grep -vxF "${program_wine_delay_loads:-/}" <<<"$provable")
nsis_names=$(grep -vxF "$(printf '%s\n' "$nsis_wine_delay_loads" "$wine_stub_imports" | grep .)" <<<"$provable")
echo "     not planted beside the programs, loaded by Wine's delay-load resolver: $(comm -23 <(echo "$provable") <(echo "$program_names") | tr '\n' ' ')"
echo "     not planted beside the setup and the uninstaller, loaded for Wine's DLLs of their imports: $(comm -23 <(echo "$provable") <(echo "$nsis_names") | tr '\n' ' ')"
WINEDLLOVERRIDES=$(native_first "$provable")
logged=+loaddll
export WINEDLLOVERRIDES

# --- The setup in Downloads, the portable program in Downloads, the installed program, the
# uninstaller beside it.
what="beside the setup"
plant "$downloads/setup" "$nsis_names"
cp "$installer" "$downloads/setup/"
(cd "$downloads/setup" && WINEDEBUG=$logged exec timeout --kill-after=10 120 wine "$(basename "$installer")" /S) \
    >/dev/null 2>"$work/planted-setup.log"
settle
check "$what: the setup installs the program" test -s "$program_dir/site-presence.exe"
check_planted "$what" "$downloads/setup" "$work/planted-setup.log" "$(grep -c . <<<"$nsis_names")"

what="the portable program in Downloads"
plant "$downloads/portable" "$program_names"
cp "$program_dir/site-presence.exe" "$downloads/portable/"
run_and_query "$work/planted-portable.log" "$downloads/portable" site-presence.exe
check_planted "$what" "$downloads/portable" "$work/planted-portable.log" "$(grep -c . <<<"$program_names")"

what="the installed program"
plant "$program_dir" "$program_names"
run_and_query "$work/planted-installed.log" "$work" "$program_windows_path"
check_planted "$what" "$program_dir" "$work/planted-installed.log" "$(grep -c . <<<"$program_names")"

what="beside the uninstaller"
rm -f "$program_dir"/*.loaded "$program_dir"/*.dll "$program_dir"/*.drv
plant "$program_dir" "$nsis_names"
(cd "$program_dir" && WINEDEBUG=$logged exec timeout --kill-after=10 120 wine uninstall.exe /S) \
    >/dev/null 2>"$work/planted-uninstall.log"
settle
check "$what: the uninstaller removes the program" test ! -e "$program_dir/site-presence.exe"
check_planted "$what" "$program_dir" "$work/planted-uninstall.log" "$(grep -c . <<<"$nsis_names")"
finish
