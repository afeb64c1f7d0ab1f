#!/usr/bin/env bash
# The project on a Debian machine that has never seen it, for one release, Debian 12 (bookworm) or
# 13 (trixie): makes a minimal root of that release with mmdebstrap, from the Debian sources this
# machine's apt uses (scripts/debian-sources.sh; the release's suites, updates and security
# included), and from it two pristine roots in turn, each with a clone of the commit under test,
# in which the programs of scripts/fresh-root/ run:
#   the source package, as Debian builds it: only build-essential and the Build-Depends of
#     debian/control installed (build-needs.sh), dpkg-buildpackage gives the .dsc, the .debs and
#     the .changes, the build's tests run (package-build.sh); lintian on the .changes says
#     nothing (lintian.sh); autopkgtest runs debian/tests on the installed .deb (autopkgtest.sh);
#     a second build with what differs between builders varied gives the same bytes
#     (second-build.sh); then, on Debian 12, where the Windows program is built, with zlib, brotli
#     and ca-certificates set back to the oldest versions the archive offers, the Windows build's
#     set-up chooses the archive's newest sources and brings those packages up to them, and stops
#     when one is held back (tests/scripts/windows_sources_behind_test.sh)
#   the README's two commands, as a new user runs them: `./test.sh` to its end (test-sh.sh), then
#     `./run.sh` until the program's window is shown on an X server inside the root (run-sh.sh).
# The roots are mount points and let a test make its namespaces, start its X servers and buses:
# a test skipped there for what it could not set up fails the check.
# Only committed work is tested: the clone is of HEAD. The roots read the packages that this
# machine's apt has downloaded (/var/cache/apt/archives, never written to) and share what they
# download themselves with each other.
# The roots lie in a temporary folder under /var/tmp. Whatever way the script ends (success,
# failure, Ctrl+C, SIGTERM, its time limit), what it started in a root is stopped, everything
# mounted under the root is unmounted and the root is removed; a root that cannot be wholly
# unmounted is left in place and named, never deleted.
# Needs root (mmdebstrap, chroot, mounts); a machine where they are refused fails the check.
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

# --- Messages and logs ---------------------------------------------------------------------------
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

# --- This machine's Debian sources, as the release's ---------------------------------------------
# "deb URI SUITE COMPONENT" a line: this machine's Debian suites, each as the release's, so that
# bookworm, bookworm-updates and bookworm-security become trixie, trixie-updates and
# trixie-security for a Debian 13 root.
release_sources() {
    local sources host_release
    sources=$(scripts/debian-sources.sh)
    host_release=$(awk '$2 ~ /^[a-z]+$/ { print $2; exit }' <<<"$sources")
    awk -v from="$host_release" -v to="$release" '
        $2 == from || index($2, from "-") == 1 || index($2, from "/") == 1 {
            print "deb", $1, to substr($2, length(from) + 1), $3
        }' <<<"$sources"
}

# --- Processes and mounts ------------------------------------------------------------------------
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
        echo "fresh root: NOT removing $root, still mounted there:" "${left//$'\n'/ }" >&2
        return 1
    fi
    # Stays on the root's own file system in any case.
    rm -rf --one-file-system "$root" || { echo "fresh root: could not remove $root" >&2; return 1; }
    note "root unmounted and removed"
    root=
}
# shellcheck disable=SC2317 # run from a trap, which shellcheck 0.9 does not follow
cleanup() {
    local status=$?
    set +e
    trap - EXIT INT TERM HUP
    [ -z "$step_pid" ] || kill "$step_pid" 2>/dev/null
    [ -n "$work" ] || exit "$status"
    remove_root || exit 1
    if [ -n "$(mounts_under "$work")" ]; then
        echo "fresh root: NOT removing $work, still mounted there:" "$(mounts_under "$work" | tr '\n' ' ')" >&2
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
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        die "the time limit of $limit s ran out"
    fi
    return "$status"
}
elapsed() {
    echo "$(($(date +%s) - $1)) s"
}

# --- The roots -----------------------------------------------------------------------------------
# The release's minimal root, made once: mmdebstrap writes the sources given into its apt's.
make_base() {
    local sources step_started
    mapfile -t sources < <(release_sources)
    [ ${#sources[@]} -gt 0 ] ||
        die "this machine's apt sources name no Debian mirror (apt-get update first?)"
    note "making a $release_name ($release) minbase root from:" "${sources[@]#deb }"
    step_started=$(date +%s)
    if ! run_step mmdebstrap --variant=minbase --mode=root --quiet "$release" "$base" \
        "${sources[@]}" >"$work/mmdebstrap.log" 2>&1; then
        tail -n 30 "$work/mmdebstrap.log" >&2
        die "mmdebstrap could not make the root (refused or failed, see above)"
    fi
    note "minimal root made in $(elapsed "$step_started")"
    cp -L /etc/resolv.conf "$base/etc/resolv.conf"
    # As in any chroot: packages install their services but do not start them here.
    printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
    chmod 755 "$base/usr/sbin/policy-rc.d"
}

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
    { mount --bind "$root" "$root" && mount --make-private "$root"; } ||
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

# Runs a program of the clone in the root (one of scripts/fresh-root/, say), from the clone's
# top folder, with a login shell's environment, nothing of this one's; the array unshare, when
# not empty, is the unshare command around it.
in_root() {
    local status=0
    run_step env -i HOME=$home USER=root LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}" \
        LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        "${unshare[@]}" chroot "$root" /usr/bin/env --chdir="$clone" "$@" || status=$?
    note "in the root, exit status $status"
    return "$status"
}
unshare=()
# Times a step: in_root with a name.
timed() {
    local what=$1 step_started
    shift
    note "$what"
    step_started=$(date +%s)
    in_root "$@" || die "$what failed after $(elapsed "$step_started")"
    note "$what: done in $(elapsed "$step_started")"
}

# --- The stages ----------------------------------------------------------------------------------
# The source package, as Debian builds it, in a pristine root.
package_stages() {
    local jobs
    jobs=$(nproc)
    make_root
    timed "build-essential and the Build-Depends of debian/control" scripts/fresh-root/build-needs.sh
    timed "dpkg-buildpackage, the tests included" \
        scripts/fresh-root/package-build.sh "$jobs" "build/fresh-root-$release-build.log"
    timed "lintian on the .changes" scripts/fresh-root/lintian.sh
    timed "autopkgtest on the built packages" scripts/fresh-root/autopkgtest.sh
    unshare=(unshare --uts)
    timed "the second build, with all that differs" \
        scripts/fresh-root/second-build.sh $(((jobs + 1) / 2))
    unshare=()
    # The Windows program is built on Debian 12 only (its libraries' recipe follows that release's
    # packages), so its set-up is tried in that release's root alone.
    if [ "$release" = bookworm ]; then
        timed "the Windows build's set-up on a machine behind the archive" \
            tests/scripts/windows_sources_behind_test.sh --throwaway-root
    fi
    remove_root
}

# The README's two commands, in a pristine root of their own.
readme_stages() {
    make_root
    timed ./test.sh scripts/fresh-root/test-sh.sh
    timed ./run.sh scripts/fresh-root/run-sh.sh
    mkdir -p build
    cp "$root/tmp/window.png" "build/fresh-root-window-$release.png" 2>/dev/null || true
    note "./run.sh showed the window (screen: build/fresh-root-window-$release.png)"
    remove_root
}

# --- The run -------------------------------------------------------------------------------------
# Read whole before it runs, so that an edit of this file meanwhile changes nothing of the run.
main() {
    [ "$(id -u)" -eq 0 ] || die "needs root, for mmdebstrap, chroot and mounting; none was made"
    scripts/install-deps.sh fresh-root

    commit=$(git rev-parse HEAD)
    if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
        note "the work tree has changes that are not committed; only the commit $commit is tested"
    fi
    mounts_before=$(host_mounts)
    trap cleanup EXIT
    trap 'echo "fresh root: interrupted" >&2; exit 130' INT
    trap 'echo "fresh root: terminated" >&2; exit 143' TERM HUP

    # The work folder: the release's minimal root (base), the pristine root made from it for each
    # part (root), and the packages the roots download (archives).
    work=$(mktemp -d /var/tmp/site-presence-fresh-root.XXXXXX)
    chmod 755 "$work"
    base=$work/base
    mkdir -p "$work/archives/upper" "$work/archives/work"

    make_base
    package_stages
    readme_stages
    note "passed in $(elapsed "$started")"
}
main "$@"; exit
