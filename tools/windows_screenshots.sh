#!/usr/bin/env bash
# Takes the documents' pictures of the Windows window under Wine, after a query for example.com
# answered by the stand-in engines: at 100 % (96 dpi) and at 200 % (192 dpi, set as Windows sets
# it, through the display's LogPixels), each in a fresh Wine prefix on a private Xvfb.
#   tools/windows_screenshots.sh EXE STAND_IN_ENGINES OUT_DIR
# writes OUT_DIR/window-windows.png and OUT_DIR/window-windows-200.png.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [ -z "${WINEPREFIX:-}" ]; then
    [ $# -eq 3 ] || { echo "usage: $0 EXE STAND_IN_ENGINES OUT_DIR" >&2; exit 2; }
    "$root/scripts/install-deps.sh" windows
    for dpi in 96 192; do
        SCREENSHOT_DPI=$dpi "$root/tests/wine/wine-session.sh" \
            env SCREENSHOT_DPI=$dpi "$0" "$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")"
    done
    exit
fi
exe=$1 engines=$2 out=$3
# shellcheck source=../tests/wine/wine_driver.sh
source "$root/tests/wine/wine_driver.sh"

scale=$((SCREENSHOT_DPI / 96))
for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$SCREENSHOT_DPI" /f >/dev/null 2>&1
done
settle

"$engines" "$WINE_SESSION_WORK/requests.log" answer >"$WINE_SESSION_WORK/announced" &
engines_pid=$!
trap 'kill $engines_pid 2>/dev/null' EXIT
for _ in $(seq 100); do
    [ -s "$WINE_SESSION_WORK/announced" ] && break
    sleep 0.05
done
http_proxy="http://$(head -n 1 "$WINE_SESSION_WORK/announced")" wine "$exe" >/dev/null 2>&1 &
wid=$(wait_for_program_window "$(basename "$exe")")
[ -n "$wid" ] || { echo "$0: no window" >&2; exit 1; }
sleep 1
read -r x y width height <<<"$(window_geometry "$wid")"
[ "$width $height" = "$((499 * scale)) $((242 * scale))" ] ||
    { echo "$0: the window measures $width x $height at $SCREENSHOT_DPI dpi" >&2; exit 1; }
click_in "$wid" $((240 * scale)) $((52 * scale))
xdotool type --delay 30 example.com
xdotool key Return
for _ in $(seq 200); do
    [ "$(wc -l <"$WINE_SESSION_WORK/requests.log")" -ge 12 ] && break
    sleep 0.1
done
# The pointer off the window, so that no hover shows.
xdotool mousemove 1023 767
sleep 1
name=window-windows.png
[ "$scale" -eq 2 ] && name=window-windows-200.png
import -window root -crop "${width}x${height}+$x+$y" +repage -strip "$out/$name"
# At 200 % the title strip shows the drawing for twice the density, pixel for pixel, not the
# 100 % one enlarged.
if [ "$scale" -eq 2 ]; then
    convert "$out/$name" -crop 780x80+0+0 +repage "$WINE_SESSION_WORK/shown.png"
    convert "$root/assets/window-background@2x.jpg" -crop 780x80+0+0 +repage "$WINE_SESSION_WORK/drawn.png"
    different=$(compare -metric AE -fuzz 6% "$WINE_SESSION_WORK/shown.png" "$WINE_SESSION_WORK/drawn.png" null: 2>&1 | cut -d' ' -f1)
    [ "${different%.*}" -le 624 ] ||
        { echo "$0: at 200 % the title strip is not the 2x drawing ($different pixels differ)" >&2; exit 1; }
fi
echo "$out/$name"
