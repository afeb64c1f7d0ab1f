# shellcheck shell=bash
# What a Wine prefix holds, for a before-and-after comparison: every path under drive_c, and every
# registry key and value with Wine's time stamps left out, one entry a line, sorted. Sourced, not
# run; WINEPREFIX names the prefix. Run `wineserver -w` first, so that Wine has written the
# registry out.
prefix_snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 -printf 'file %P\n')
    for hive in system.reg user.reg userdef.reg; do
        awk -v hive="$hive" '
            /^\[/ { sub(/\][^\]]*$/, "]"); key = $0; print "key " hive " " key; next }
            /^(#|;|WINE REGISTRY)/ || key == "" || $0 == "" { next }
            { line = $0; while (line ~ /\\$/ && (getline more) > 0) { sub(/^ +/, "", more); line = substr(line, 1, length(line) - 1) more }
              print "value " hive " " key " " line }' "$WINEPREFIX/$hive"
    done | LC_ALL=C sort
}
