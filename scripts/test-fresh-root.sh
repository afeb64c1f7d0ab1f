#!/usr/bin/env bash
# The project on a Debian machine that has never seen it, for one release, Debian 12 (bookworm) or
# 13 (trixie): makes a minimal root of that release with debootstrap, from the Debian mirror and
# with the Debian sources this machine's apt uses, and from it two pristine roots in turn, each
# with a clone of the commit under test:
#   the source package, as Debian builds it: only build-essential and the Build-Depends of
#     debian/control installed (apt-get build-dep), dpkg-buildpackage gives the .dsc, the .debs
#     and the .changes (the build's tests run); lintian on the .changes says nothing
#     (scripts/lintian-changes.sh); autopkgtest runs debian/tests on the installed .deb; a second
#     build, as another user in another folder, a year later by the clock (faketime), in another
#     time zone, locale, umask, host name and parallelism, without the tests, gives the same bytes;
#     then, on Debian 12, where the Windows program is built, with zlib, brotli and
#     ca-certificates set back to the oldest versions the archive
#     offers, the Windows build's set-up chooses the archive's newest sources and brings those
#     packages up to them, and stops when one is held back (tests/scripts/windows_sources_behind_test.sh)
#   the README's two commands, as a new user runs them: `./test.sh` to its end, then `./run.sh`
#     until the program's window is shown on an X server inside the root.
# The roots are mount points and let a test make its namespaces, start its X servers and buses:
# a test skipped there for what it could not set up fails the check.
# Only committed work is tested: the clone is of HEAD. The roots read the packages that this
# machine's apt has downloaded (/var/cache/apt/archives, never written to) and share what they
# download themselves with each other.
# The roots lie in a temporary folder under /var/tmp. Whatever way the script ends (success,
# failure, Ctrl+C, SIGTERM, its time limit), what it started in a root is stopped, everything
# mounted under the root is unmounted and the root is removed; a root that cannot be wholly
# unmounted is left in place and named, never deleted.
# Needs root (debootstrap, chroot, mounts); a machine where they are refused fails the check.
#   scripts/test-fresh-root.sh bookworm|trixie [time limit in seconds, default 3600]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
release=${1:-}
case "$release" in
    bookworm) release_name="Debian 12" ;;
    trixie) release_name="Debian 13" ;;
    *) echo "usage: $0 bookworm|trixie [time limit in seconds, default 3600]" >&2; exit 2 ;;
esac
limit=${2:-3600}
started=$(date +%s)
deadline=$((started + limit))

# The build logs of the root are kept, as build/fresh-root-RELEASE-*.log.
keep_logs() {
    local log
    [ -n "${root:-}" ] || return 0
    mkdir -p "$repo/build"
    for log in "$root"/root/*.log "$root"/var/tmp/elsewhere/deeper/*.log; do
        [ -f "$log" ] && cp "$log" "$repo/build/fresh-root-$release-$(basename "$log")"
    done
    return 0
}
die() {
    echo "fresh root ($release), $(date -u +%T): $*" >&2
    keep_logs
    exit 1
}
note() {
    echo "fresh root ($release), $(date -u +%T): $*"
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

# This machine's Debian suites, each as the release's: bookworm, bookworm-updates and
# bookworm-security become trixie, trixie-updates and trixie-security for a Debian 13 root.
host_release=$(awk '$2 ~ /^[a-z]+$/ && $1 !~ /security/ { print $2; exit }' < <(apt_sources))
debian_sources=$(apt_sources | awk -v from="$host_release" -v to="$release" '
    $2 == from || index($2, from "-") == 1 || index($2, from "/") == 1 {
        $2 = to substr($2, length(from) + 1); print
    }' | sort -u)
mirror=$(awk -v to="$release" '$2 == to { print $1; exit }' <<<"$debian_sources")
keyring=$(awk -v to="$release" '$2 == to { print $4; exit }' <<<"$debian_sources")
[ -n "$mirror" ] || die "this machine's apt sources name no Debian mirror"

work=
root=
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
# What is mounted on or under a folder, the deepest first.
mounts_under() {
    findmnt -rn -o TARGET | awk -v top="$1" '$0 == top || index($0, top "/") == 1' | sort -r
}
# Stops what runs in the root, unmounts all under it and removes it. A root that cannot be wholly
# unmounted is left in place and named.
remove_root() {
    local target left
    [ -n "$root" ] && [ -e "$root" ] || return 0
    stop_root_processes
    for _ in 1 2 3; do
        while read -r target; do
            [ -n "$target" ] && umount "$target" 2>/dev/null
        done < <(mounts_under "$root")
        [ -z "$(mounts_under "$root")" ] && break
        stop_root_processes
        sleep 1
    done
    left=$(mounts_under "$root")
    if [ -n "$left" ]; then
        echo "fresh root: NOT removing $root, still mounted there:" $left >&2
        return 1
    fi
    # Stays on the root's own file system in any case.
    rm -rf --one-file-system "$root" || { echo "fresh root: could not remove $root" >&2; return 1; }
    note "root unmounted and removed"
    root=
}
cleanup() {
    local status=$?
    set +e
    trap - EXIT INT TERM HUP
    [ -n "$step_pid" ] && kill "$step_pid" 2>/dev/null
    [ -n "$work" ] || exit "$status"
    remove_root || exit 1
    if [ -n "$(mounts_under "$work")" ]; then
        echo "fresh root: NOT removing $work, still mounted there:" $(mounts_under "$work") >&2
        exit 1
    fi
    rm -rf --one-file-system "$work" || { echo "fresh root: could not remove $work" >&2; status=1; }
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

# The work folder: the release's minimal root (base), the pristine root made from it for each
# part (root), and the packages the roots download (archives).
work=$(mktemp -d /var/tmp/site-presence-fresh-root.XXXXXX)
chmod 755 "$work"
base=$work/base
mkdir -p "$work/archives/upper" "$work/archives/work"

note "making a $release_name ($release) minbase root from $mirror"
step_started=$(date +%s)
keyring_option=()
[ "$keyring" != - ] && keyring_option=(--keyring="$keyring")
run_step debootstrap --variant=minbase "${keyring_option[@]}" "$release" "$base" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || {
    tail -n 30 "$work/debootstrap.log" >&2
    die "debootstrap could not make the root (refused or failed, see above)"
}
note "minimal root made in $(elapsed "$step_started")"

# The same Debian sources as this machine, of the release, security and updates included.
rm -f "$base/etc/apt/sources.list"
while read -r uri suite components signed_by; do
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "${components//,/ }"
    if [ "$signed_by" != - ]; then
        echo "Signed-By: $signed_by"
        [ -e "$base$signed_by" ] || install -D -m 644 "$signed_by" "$base$signed_by"
    fi
    echo
done <<<"$debian_sources" >"$base/etc/apt/sources.list.d/debian.sources"
note "apt sources:" $(awk '{ print $1 "/" $2 }' <<<"$debian_sources")
cp -L /etc/resolv.conf "$base/etc/resolv.conf"
# As in any chroot: packages install their services but do not start them here.
printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
chmod 755 "$base/usr/sbin/policy-rc.d"

# The binds of this machine's own trees are slaves: what is mounted below them in the root (its
# /dev/pts and /dev/shm) stays there, also where the tree is shared with this machine's mounts.
bind_slave() {
    mount --bind "$1" "$root$1" && mount --make-rslave "$root$1"
}
home=/root
clone=$home/site-presence
# A pristine root made from the minimal one, its file systems mounted, the commit cloned into it.
make_root() {
    root=$work/root
    cp -a "$base" "$root"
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
    # apt's package cache: this machine's, read only, below the roots' own downloads.
    mount -t overlay overlay -o "lowerdir=/var/cache/apt/archives,upperdir=$work/archives/upper,workdir=$work/archives/work" \
        "$root/var/cache/apt/archives" || die "mounting the package cache in the root is refused"
    [ "$(host_mounts)" = "$mounts_before" ] || {
        diff <(echo "$mounts_before") <(host_mounts) >&2
        die "the root's mounts reached this machine's (above)"
    }
    # The clone, made from this side: the root has nothing but what the commands install.
    git clone --quiet --no-local --no-hardlinks "$repo" "$root$clone"
    # HEAD itself too, in case it is on no branch.
    git -C "$root$clone" fetch --quiet "$repo" HEAD
    git -C "$root$clone" checkout --quiet --detach "$commit"
    note "pristine root made in $root, $commit cloned into $clone"
}

# A login shell's environment, nothing of this one's.
in_root() {
    local status=0
    run_step env -i HOME=$home USER=root LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}" \
        LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ${unshare:-} chroot "$root" /bin/bash -c "cd $clone && $1" || status=$?
    note "in the root, exit status $status"
    return "$status"
}
# Times a step: in_root with a name.
timed() {
    local what=$1 step_started
    shift
    note "$what"
    step_started=$(date +%s)
    in_root "$1" || die "$what failed after $(elapsed "$step_started")"
    note "$what: done in $(elapsed "$step_started")"
}

# The source package, as Debian builds it.
make_root
parallel=$(nproc)
timed "build-essential and the Build-Depends of debian/control" '
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends build-essential >/dev/null &&
        apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null'
timed "dpkg-buildpackage, the tests included" "
    DEB_BUILD_OPTIONS=parallel=$parallel scripts/build-package.sh /root/build >/root/build.log 2>&1 ||
        { tail -n 80 /root/build.log; echo 'the whole log: build/fresh-root-$release-build.log'; exit 1; }
    grep -E '^[0-9]+% tests passed' /root/build.log
    # A pristine root gives every test what it needs: here a skip would hide a test.
    if grep '^skipped ' /root/build.log; then
        echo 'the build skipped tests (above), which it may not do here'
        exit 1
    fi
    # The release's compiler has nothing to say on the sources.
    if grep -E '^[^ :]+:[0-9]+:[0-9]+: warning: ' /root/build.log; then
        echo 'the compiler warned (above)'
        exit 1
    fi
    ls /root/build/*.dsc /root/build/*.deb /root/build/*.changes"
timed "lintian on the .changes" '
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null &&
        scripts/lintian-changes.sh /root/build/site-presence_*.changes'
timed "autopkgtest on the built packages" '
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null &&
        autopkgtest /root/build/site-presence_*.changes -- null'
# The second build: another user, folder, clock, time zone, locale, umask, host name and number
# of jobs; as reprotest varies them. Only the clock is a year on: the files' own times stay as
# they are (NO_FAKE_STAT), or every file copied would seem changed in the future to Ninja.
unshare="unshare --uts" timed "the second build, with all that differs" "
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends faketime locales >/dev/null &&
        localedef -i fr_CH -f UTF-8 fr_CH.UTF-8 &&
        useradd --create-home --shell /bin/bash reproducer &&
        hostname reproduced-elsewhere &&
        mkdir -p /var/tmp/elsewhere/deeper && cp -a $clone /var/tmp/elsewhere/deeper/source &&
        chown -R reproducer: /var/tmp/elsewhere &&
        su reproducer -c 'umask 0002 && cd /var/tmp/elsewhere/deeper/source &&
            TZ=Pacific/Kiritimati LANG=fr_CH.UTF-8 LC_ALL=fr_CH.UTF-8 \
            DEB_BUILD_OPTIONS=\"nocheck parallel=$(((parallel + 1) / 2))\" \
            NO_FAKE_STAT=1 faketime -f +398d scripts/build-package.sh ../build >../build.log 2>&1' ||
        { tail -n 80 /var/tmp/elsewhere/deeper/build.log; exit 1; }
    status=0
    for deb in /root/build/*.deb; do
        other=/var/tmp/elsewhere/deeper/build/\$(basename \"\$deb\")
        if cmp -s \"\$deb\" \"\$other\"; then
            echo \"the same bytes: \$(basename \"\$deb\") \$(sha256sum <\"\$deb\" | cut -c1-16)\"
        else
            echo \"DIFFERENT: \$deb and \$other\"
            status=1
        fi
    done
    exit \$status"
# The Windows program is built on Debian 12 only (its libraries' recipe follows that release's
# packages), so its set-up is tried in that release's root alone.
if [ "$release" = bookworm ]; then
    timed "the Windows build's set-up on a machine behind the archive" \
        'tests/scripts/windows_sources_behind_test.sh --throwaway-root'
fi
remove_root

# The README's two commands, in a root of their own.
make_root
timed ./test.sh '
    ./test.sh 2>&1 | tee /root/test.log
    status=${PIPESTATUS[0]}
    [ "$status" -eq 0 ] || exit "$status"
    # As in the package build: no test may be skipped here.
    if grep "^skipped " /root/test.log; then
        echo "./test.sh skipped tests (above), which it may not do here"
        exit 1
    fi'

# ./run.sh on an X server in the root, until the program's window is mapped (the X tools are
# there: ./test.sh installed them). run.sh builds first, then becomes the program.
timed ./run.sh '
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
'
mkdir -p build
cp "$root/tmp/window.png" "build/fresh-root-window-$release.png" 2>/dev/null || true
note "./run.sh showed the window (screen: build/fresh-root-window-$release.png)"
remove_root
note "passed in $(elapsed "$started")"
