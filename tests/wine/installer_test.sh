#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix on a private Xvfb under openbox: its first
# page in Chinese, a silent install (files, Start menu entry, the entry in the installed programs),
# then a silent uninstall that leaves no file, folder, shortcut or registry key behind.
#   installer_test.sh [--publisher NAME] [--signed-by CERT] [--screenshot FILE] EXE INSTALLER
# EXE is the program the installer was made from; the version and the names it must show are the
# project's (CMakeLists.txt, the desktop entry, debian/control, cmake/Package.cmake); --publisher
# names the company the build was given (SITE_PRESENCE_COMPANY_NAME); with --signed-by, the
# installer, the program and the uninstaller must carry signatures that CERT (PEM) vouches for;
# --screenshot keeps a picture of the first page.
# Wine exits 0 whatever a Windows program does, so every check looks at what the run left. Every
# Wine call has a time limit, so that a crash dialog or a hung installer ends the test.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# In a Windows session of its own: a fresh prefix with crashes reported, on a private Xvfb under
# openbox, nothing from the caller's session.
if [ -z "${WINEPREFIX:-}" ]; then
    "$root/scripts/install-deps.sh" windows || exit 1
    exec "$here/wine-session.sh" "$0" "$@"
fi

publisher=
screenshot_keep=
signer=
while [ $# -gt 2 ]; do
    case "$1" in
        --publisher) publisher=$2; shift 2 ;;
        --screenshot) screenshot_keep=$(realpath "$2"); shift 2 ;;
        --signed-by) signer=$(realpath "$2"); shift 2 ;;
        *) break ;;
    esac
done
if [ $# -ne 2 ]; then
    echo "usage: $0 [--publisher NAME] [--signed-by CERT] [--screenshot FILE] EXE INSTALLER" >&2
    exit 2
fi
for file in "$1" "$2"; do
    [ -f "$file" ] || { echo "$0: no file $file" >&2; exit 2; }
done
exe=$(realpath "$1")
installer=$(realpath "$2")

# The expected names and version, from where the project keeps them.
version=$(sed -nE 's/^project\([^)]*VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
product_name=$(sed -n 's/^Name=//p' "$root/packaging/site-presence.desktop")
display_name=$(sed -n 's/^Name\[zh_CN\]=//p' "$root/packaging/site-presence.desktop")
if [ -z "$publisher" ]; then
    publisher=$(sed -nE 's/^Maintainer: *(.*[^ ]) *<.*$/\1/p' "$root/debian/control")
fi
app_id=$(sed -nE 's/^set\(SITE_PRESENCE_APP_ID (.*)\)$/\1/p' "$root/cmake/Package.cmake")
homepage=$(sed -nE 's/^Homepage: *(.*[^ ]) *$/\1/p' "$root/debian/control")
page_title="$display_name 安装"

work=$WINE_SESSION_WORK
installer_pid=
trap '[ -n "$installer_pid" ] && kill "$installer_pid" 2>/dev/null' EXIT

# check, finish, settle and wine_within.
# shellcheck source=wine_driver.sh
source "$here/wine_driver.sh"

drive_c=$WINEPREFIX/drive_c
program_dir="$drive_c/Program Files/$product_name"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$display_name.lnk"
uninstall_key="HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"

# shellcheck source=prefix_snapshot.sh
source "$here/prefix_snapshot.sh"
snapshot() { prefix_snapshot; }

# The installer's pages ask for the Song face a Chinese Windows has, 宋体 (SimSun); here it is the
# host's Song face. Wine's own fallback faces are no part of Debian's wine, so without this the
# Chinese texts would show as boxes.
for face in 宋体 SimSun; do
    check "the Song face stands in for $face" \
        wine_within 60 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d "AR PL UMing CN" /f
done
settle
[ "$failed" -eq 0 ] || finish

check "the installer is named site-presence-setup-$version.exe" \
    test "$(basename "$installer")" = "site-presence-setup-$version.exe"
check "the installer is a 64-bit Windows program" is_64_bit_windows_program "$installer"
# The value of KEY in the version resource of FILE.
#   resource_value FILE KEY
resource_value() { python3 "$here/version_resource.py" "$1" "$2"; }
#   shortcut_names SHORTCUT TARGET: the shortcut's UTF-16 strings hold TARGET (in any case).
# shellcheck disable=SC2317 # run by check
shortcut_names() { strings -el "$1" | grep -qiF "$2"; }
#   signed_by CERTIFICATE FILE: FILE carries a valid signature of CERTIFICATE's authority.
# shellcheck disable=SC2317 # run by check
signed_by() { osslsigncode verify -CAfile "$1" -in "$2" 2>&1 | grep -q "^Signature verification: ok"; }
#   executables_checked ARGUMENT...: the shipped executables' check passes, its lines indented.
# shellcheck disable=SC2317 # run by check
executables_checked() {
    local status
    python3 "$root/tests/scripts/windows_executables_test.py" "$@" | sed "s/^/     /"
    status=${PIPESTATUS[0]}
    return "$status"
}
for pair in "ProductName=$product_name" "FileVersion=$version" "ProductVersion=$version" \
            "CompanyName=$publisher" "FileDescription=$display_name 安装程序"; do
    check "the installer's version resource: ${pair%%=*} \"${pair#*=}\"" \
        test "$(resource_value "$installer" "${pair%%=*}")" = "${pair#*=}"
done
# The program names the same publisher as the installer that installs it.
check "the program's version resource: CompanyName \"$publisher\"" \
    test "$(resource_value "$exe" CompanyName)" = "$publisher"
program_copyright=$(resource_value "$exe" LegalCopyright)
check "the program's version resource names its licence and the third-party notice" \
    grep -q "Expat licence. Qt under LGPL-3.*third-party-notices.txt" <<<"$program_copyright"

# --- Started by hand, the installer opens its Chinese first page; cancelling it changes nothing.
# timeout itself in the background, so that killing it stops the installer too.
timeout --kill-after=10 120 wine "$installer" >/dev/null 2>&1 &
installer_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$page_title\$" 2>/dev/null | head -n1)
check "started without /S, a window \"$page_title\" appears" test -n "$window"
if [ -n "$window" ]; then
    sleep 1 # the page's controls paint after the window maps
    import -window root "$work/first-page.png"
    [ -n "$screenshot_keep" ] && cp "$work/first-page.png" "$screenshot_keep"
    # Escape is Cancel; the Modern UI asks whether to quit, in a box of the same title, and Enter
    # confirms.
    xdotool windowactivate --sync "$window" key --clearmodifiers Escape 2>/dev/null
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --name "^$page_title\$" 2>/dev/null | wc -l)" -ge 2 ] && break
        sleep 0.1
    done
    xdotool key --clearmodifiers Return 2>/dev/null
    for _ in $(seq 100); do
        kill -0 "$installer_pid" 2>/dev/null || break
        sleep 0.1
    done
    check "Cancel and the confirmation end the installer" has_ended "$installer_pid"
fi
kill "$installer_pid" 2>/dev/null
wait "$installer_pid" 2>/dev/null
installer_pid=
settle
check "the cancelled installer installed nothing" test ! -e "$program_dir"

# --- Silent install.
snapshot | sort >"$work/before"
check "/S ends with status 0 within 120 s" wine_within 120 "$installer" /S
settle
check "/S installs the program, the same file as the one built" cmp -s "$exe" "$program_dir/site-presence.exe"
check "/S installs the uninstaller" test -s "$program_dir/uninstall.exe"
check "/S installs the licence text" grep -q "^License: Expat" "$program_dir/copyright.txt"
check "/S installs the third-party notice, the one built beside the program" \
    cmp -s "$(dirname "$exe")/third-party-notices.txt" "$program_dir/third-party-notices.txt"
check "the notice names Qt's licence" grep -q "^  Licence: LGPL-3 or GPL-3" "$program_dir/third-party-notices.txt"
check "the notice says how to relink" grep -q "relinking with a modified Qt" "$program_dir/third-party-notices.txt"
check "one Start menu entry \"$display_name\"" test -s "$shortcut"
check "the Start menu entry starts the installed program" \
    shortcut_names "$shortcut" "C:\\Program Files\\$product_name\\site-presence.exe"
start_menu_new=$(comm -13 <(grep '^file ' "$work/before") <(cd "$drive_c" && find . -mindepth 1 -printf 'file %P\n' | sort) |
    grep -c 'Start Menu')
check "nothing else in the Start menu (new entries: $start_menu_new)" test "$start_menu_new" -eq 1
if [ -n "$signer" ]; then
    signer_name=$(openssl x509 -noout -subject -nameopt oneline -in "$signer" | sed 's/^subject=//')
    for signed in "$installer" "$program_dir/site-presence.exe" "$program_dir/uninstall.exe"; do
        check "$(basename "$signed") carries a valid signature by $signer_name" \
            signed_by "$signer" "$signed"
    done
fi

# The key's values, read through Wine's own registry tool; its export is UTF-16.
check "the installed programs' entry can be read" \
    wine_within 60 reg export "$uninstall_key" "C:\\uninstall-key.reg" /y
key_text=$(iconv -f UTF-16 -t UTF-8 "$drive_c/uninstall-key.reg" 2>/dev/null | tr -d '\r')
rm -f "$drive_c/uninstall-key.reg"
settle
value() { printf '%s\n' "$key_text" | sed -n "s/^\"$1\"=//p"; }
sz() { printf '"%s"' "$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')"; }
dword() { printf 'dword:%08x' "$1"; }
size_kib=$(( ($(cat "$program_dir"/{site-presence.exe,uninstall.exe,copyright.txt,third-party-notices.txt} 2>/dev/null | wc -c) + 1023) / 1024 ))
install_dir="C:\\Program Files\\$product_name"
for pair in "DisplayName=$(sz "$display_name")" "DisplayVersion=$(sz "$version")" \
            "Publisher=$(sz "$publisher")" "DisplayIcon=$(sz "$install_dir\\site-presence.exe")" \
            "EstimatedSize=$(dword "$size_kib")" \
            "UninstallString=$(sz "\"$install_dir\\uninstall.exe\"")" \
            "QuietUninstallString=$(sz "\"$install_dir\\uninstall.exe\" /S")" \
            "InstallLocation=$(sz "$install_dir")" "URLInfoAbout=$(sz "$homepage")" \
            "NoModify=$(dword 1)" "NoRepair=$(dword 1)"; do
    name=${pair%%=*}
    check "installed programs: $name = ${pair#*=}" test "$(value "$name")" = "${pair#*=}"
done

# The uninstaller, which exists only as the installer writes it: the same checks as the installer.
check "the installed uninstaller imports only Windows' KnownDLLs, with DEP" \
    executables_checked --nsis "$program_dir/uninstall.exe"

if [ ! -f "$program_dir/uninstall.exe" ]; then
    check "an installed uninstaller to run" false
    finish
fi

# --- Silent uninstall. The uninstaller copies itself to the temporary folder, starts the copy
# and returns at once; the copy does the work. wineserver -w waits for it.
check "the uninstaller's /S returns with status 0 within 120 s" \
    wine_within 120 "$program_dir/uninstall.exe" /S
returned_with_copy_running=no
for pid in $(pgrep -f '~nsu[^ ]*\.tmp'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
        returned_with_copy_running=yes
done
settle
echo "     (the uninstaller had returned while its copy still ran: $returned_with_copy_running)"
check "/S uninstalls: the program's folder is gone" test ! -e "$program_dir"
check "/S uninstalls: the Start menu entry is gone" test ! -e "$shortcut"
check "/S uninstalls: the installed programs' entry is gone" \
    lacks "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\$app_id]" "$WINEPREFIX/system.reg"

# Everything the prefix holds now that it did not hold before the install, but for two things.
# The uninstaller's copy in the temporary folder is Windows' to delete at the next restart (NSIS
# asks for it with MoveFileEx): it is left out only while Session Manager's
# PendingFileRenameOperations names it, and that value with it. And Wine rewrites the time stamp
# of its display driver's record (DriverDateData) at every start.
snapshot | sort >"$work/after"
comm -13 "$work/before" "$work/after" >"$work/new"
pending=$(grep -F '"PendingFileRenameOperations"' "$work/new")
# Wine keeps the value as a list of strings: "\\??\\C:\\...\0\0" for each path to delete.
pending_paths=$(printf '%s\n' "$pending" | sed 's/.*=str(7):"//; s/"$//; s/\\0/\n/g; s/\\\\/\\/g' |
    sed -n 's/^\\??\\//p')
leftover=$(while IFS= read -r line; do
    case "$line" in
        "file users/"*/Temp/~nsu*)
            windows_path="C:\\$(printf '%s' "${line#file }" | tr / "\\\\")"
            printf '%s\n' "$pending_paths" | grep -qixF "$windows_path" && continue ;;
        *'"PendingFileRenameOperations"='*) continue ;;
        *'\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000] "DriverDateData"='*) continue ;;
    esac
    printf '%s\n' "$line"
done <"$work/new")
check "the uninstaller's temporary copy is queued for deletion at the next restart" test -n "$pending_paths"
check "nothing the installer made is left in drive_c or the registry" test -z "$leftover"
[ -n "$leftover" ] && printf '     left: %s\n' "$leftover"

finish
