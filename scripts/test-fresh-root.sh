#!/usr/bin/env bash
# The README's two commands on a machine that has never seen the project: makes a minimal Debian 12
# root with debootstrap, from the Debian mirror and with the Debian sources this machine's apt
# uses, clones the commit under test into it, and there, as a new user on a fresh machine would,
# runs `./test.sh` to its end and then `./run.sh` until the program's window is shown on an X
# server inside the root. Only committed work is tested: the clone is of HEAD.
# The root lies in a temporary folder under /var/tmp. Whatever way the script ends (success,
# failure, Ctrl+C, SIGTERM, its time limit), what it started in the root is stopped, everything
# mounted under the root is unmounted and the root is removed; a root that cannot be wholly
# unmounted is left in place and named, never deleted.
# Needs root (debootstrap, chroot, mounts); a machine where they are refused fails the check.
#   scripts/test-fresh-root.sh [time limit in seconds, default 3600]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
limit=${1:-3600}
started=$(date +%s)
deadline=$((started + limit))

die() {
    echo "fresh root, $(date -u +%T): $*" >&2
    exit 1
}
note() {
    echo "fresh root, $(date -u +%T): $*"
}

[ "$(id -u)" -eq 0 ] || die "needs root, for debootstrap, chroot and mounting; none was made"
scripts/install-deps.sh fresh-root

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
    note "the work tree has changes that are not committed; only the commit $commit is tested"
fi

# The machine's apt sources, one line per suite: "URI SUITE COMPONENTS SIGNED-BY" ("-" when none
# is named), from the one-line form (sources.list, *.list) and the deb822 form (*.sources).
apt_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '
            { sub(/#.*/, "") }
            $1 != "deb" { next }
            {
                field = 2; signed_by = "-"
                if ($2 ~ /^\[/) {
                    for (; field <= NF; field++) {
                        option = $field; gsub(/[][]/, "", option)
                        if (option ~ /^signed-by=/) signed_by = substr(option, 11)
                        if ($field ~ /\]$/) { field++; break }
                    }
                }
                uri = $field; suite = $(field + 1); components = ""
                for (i = field + 2; i <= NF; i++) components = components (components ? "," : "") $i
                if (uri != "" && suite != "") print uri, suite, components, signed_by
            }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush(   u, s, nu, ns, uris, suites, components) {
                if (field["types"] ~ /(^| )deb( |$)/ && tolower(field["enabled"]) != "no") {
                    nu = split(field["uris"], uris, " "); ns = split(field["suites"], suites, " ")
                    components = field["components"]; gsub(/ +/, ",", components)
                    signed_by = field["signed-by"] ~ /^\// ? field["signed-by"] : "-"
                    for (u = 1; u <= nu; u++)
                        for (s = 1; s <= ns; s++) print uris[u], suites[s], components, signed_by
                }
                delete field; name = ""
            }
            /^#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { if (name != "") field[name] = field[name] " " $0; next }
            {
                name = tolower(substr($0, 1, index($0, ":") - 1))
                field[name] = substr($0, index($0, ":") + 1)
                sub(/^[ \t]+/, "", field[name]); sub(/[ \t]+$/, "", field[name])
            }
            END { flush() }' "$file" | awk '{ $1 = $1; print }'
    done
}

# Debian 12's suites among them: bookworm, bookworm-updates, bookworm-security ...
debian_sources=$(apt_sources | awk '$2 ~ /^bookworm([-\/].*)?$/' | sort -u)
mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$debian_sources")
keyring=$(awk '$2 == "bookworm" { print $4; exit }' <<<"$debian_sources")
[ -n "$mirror" ] || die "this machine's apt sources name no Debian 12 (bookworm) mirror"

root=
program_log=
# Stops every process whose root is the fresh root: what the steps started and left behind.
stop_root_processes() {
    local signal proc link found
    for signal in TERM TERM KILL; do
        found=0
        for proc in /proc/[0-9]*; do
            link=$(readlink "$proc/root" 2>/dev/null) || continue
            case "$link" in
                "$root" | "$root"/*) kill -s "$signal" "${proc#/proc/}" 2>/dev/null && found=1 ;;
            esac
        done
        [ "$found" -eq 1 ] || return 0
        sleep 1
    done
}
# This machine's mounts: where, what and how each propagates, leaving out the temporary roots that
# other runs keep under /tmp and /var/tmp meanwhile. With the root's mounts made, and after the
# run, the table must equal the one at the start.
host_mounts() {
    findmnt -rn -o TARGET,SOURCE,FSTYPE,PROPAGATION | awk '$1 !~ "^/(var/)?tmp/"' | sort
}
mounts_before=$(host_mounts)
# What is mounted on or under the root, the deepest first.
mounts_under_root() {
    findmnt -rn -o TARGET | awk -v root="$root" '$0 == root || index($0, root "/") == 1' | sort -r
}
cleanup() {
    local status=$? target left
    set +e
    trap - EXIT INT TERM HUP
    [ -n "$step_pid" ] && kill "$step_pid" 2>/dev/null
    [ -n "$root" ] || exit "$status"
    stop_root_processes
    for _ in 1 2 3; do
        while read -r target; do
            [ -n "$target" ] && umount "$target" 2>/dev/null
        done < <(mounts_under_root)
        [ -z "$(mounts_under_root)" ] && break
        stop_root_processes
        sleep 1
    done
    left=$(mounts_under_root)
    if [ -n "$left" ]; then
        echo "fresh root: NOT removing $root, still mounted there:" $left >&2
        exit 1
    fi
    # Stays on the root's own file system in any case.
    if rm -rf --one-file-system "$root"; then
        note "root unmounted and removed"
    else
        echo "fresh root: could not remove $root" >&2
        status=1
    fi
    if [ "$(host_mounts)" != "$mounts_before" ]; then
        echo "fresh root: this machine's mounts differ from those before the run:" >&2
        diff <(echo "$mounts_before") <(host_mounts) >&2
        status=1
    else
        note "this machine's mounts are as before the run"
    fi
    exit "$status"
}
step_pid=
trap cleanup EXIT
trap 'echo "fresh root: interrupted" >&2; exit 130' INT
trap 'echo "fresh root: terminated" >&2; exit 143' TERM HUP

root=$(mktemp -d /var/tmp/site-presence-fresh-root.XXXXXX)
chmod 755 "$root"
# The steps run in the background, so that a signal reaches the traps at once; each is bounded by
# what is left of the time limit.
run_step() {
    local left=$((deadline - $(date +%s)))
    [ "$left" -gt 0 ] || die "the time limit of $limit s is used up"
    timeout --kill-after=30 "$left" "$@" &
    step_pid=$!
    local status=0
    wait "$step_pid" || status=$?
    step_pid=
    [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || die "the time limit of $limit s ran out"
    return "$status"
}
elapsed() {
    echo "$(($(date +%s) - $1)) s"
}

note "making a Debian 12 minbase root in $root from $mirror"
step_started=$(date +%s)
keyring_option=()
[ "$keyring" != - ] && keyring_option=(--keyring="$keyring")
run_step debootstrap --variant=minbase "${keyring_option[@]}" bookworm "$root" "$mirror" \
    >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log" >&2
    rm -f "$root.debootstrap.log"
    die "debootstrap could not make the root (refused or failed, see above)"
}
rm -f "$root.debootstrap.log"
note "root made in $(elapsed "$step_started")"

# The same Debian sources as this machine, security and updates included.
rm -f "$root/etc/apt/sources.list"
while read -r uri suite components signed_by; do
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "${components//,/ }"
    if [ "$signed_by" != - ]; then
        echo "Signed-By: $signed_by"
        [ -e "$root$signed_by" ] || install -D -m 644 "$signed_by" "$root$signed_by"
    fi
    echo
done <<<"$debian_sources" >"$root/etc/apt/sources.list.d/debian.sources"
note "apt sources:" $(awk '{ print $1 "/" $2 }' <<<"$debian_sources")
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# As in any chroot: packages install their services but do not start them here.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# The binds of this machine's own trees are slaves: what is mounted below them in the root (its
# /dev/pts and /dev/shm) stays there, also where the tree is shared with this machine's mounts.
bind_slave() {
    mount --bind "$1" "$root$1" && mount --make-rslave "$root$1"
}
# The root on itself, private, so that nothing mounted below it reaches this machine's mounts.
mount --bind "$root" "$root" && mount --make-private "$root" ||
    die "mounting is refused on this machine (mount --bind $root); no fresh root can be made"
mount -t proc proc "$root/proc" || die "mounting /proc in the root is refused"
mount -t sysfs sysfs "$root/sys" || bind_slave /sys ||
    die "mounting /sys in the root is refused"
bind_slave /dev || die "binding /dev into the root is refused"
bind_slave /dev/pts || die "binding /dev/pts into the root is refused"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm" ||
    die "mounting /dev/shm in the root is refused"
[ "$(host_mounts)" = "$mounts_before" ] || {
    diff <(echo "$mounts_before") <(host_mounts) >&2
    die "the root's mounts reached this machine's (above)"
}

# The clone, made from this side: the root has nothing but what the README's commands install.
home=/root
clone=$home/site-presence
git clone --quiet --no-local --no-hardlinks "$repo" "$root$clone"
# HEAD itself too, in case it is on no branch.
git -C "$root$clone" fetch --quiet "$repo" HEAD
git -C "$root$clone" checkout --quiet --detach "$commit"
note "cloned $commit into $clone"

# A login shell's environment, nothing of this one's.
in_root() {
    local status=0
    run_step env -i HOME=$home USER=root LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}" \
        LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        chroot "$root" /bin/bash -c "cd $clone && $1" || status=$?
    note "in the root, exit status $status"
    return "$status"
}

note "./test.sh"
step_started=$(date +%s)
in_root ./test.sh || die "./test.sh failed in the fresh root after $(elapsed "$step_started")"
note "./test.sh passed in $(elapsed "$step_started")"

# ./run.sh on an X server in the root, until the program's window is mapped (the X tools are
# there: ./test.sh installed them). run.sh builds first, then becomes the program.
note "./run.sh"
step_started=$(date +%s)
in_root '
    exec 3>/tmp/display
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null &
    for _ in $(seq 100); do [ -s /tmp/display ] && break; sleep 0.1; done
    export DISPLAY=:$(head -n 1 /tmp/display)
    ./run.sh >/tmp/run.log 2>&1 &
    program=$!
    while kill -0 "$program" 2>/dev/null; do
        window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            xdotool getwindowgeometry "$window"
            import -window root /tmp/window.png
            kill "$program"
            exit 0
        fi
        sleep 1
    done
    tail -n 40 /tmp/run.log
    echo "./run.sh ended without showing a window"
    exit 1
' || die "./run.sh showed no window in the fresh root"
mkdir -p build
cp "$root/tmp/window.png" build/fresh-root-window.png 2>/dev/null || true
note "./run.sh showed the window in $(elapsed "$step_started") (screen: build/fresh-root-window.png)"
note "passed in $(elapsed "$started")"
