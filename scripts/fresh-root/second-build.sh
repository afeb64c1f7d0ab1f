#!/usr/bin/env bash
# In a fresh root, after package-build.sh: the package built a second time, without its tests,
# with what differs between two builders varied as reprotest varies it: another user
# (reproducer), home, folder (a deeper one), clock (a year and a month on, faketime), time zone,
# locale, umask, number of jobs, kernel version (setarch --uname-2.6), address space layout (not
# randomized), search path and environment. The caller gives it another host name (unshare
# --uts). Every .deb of the two builds, the debug symbols' included, must have the same bytes. Only the clock is a year on: the
# files' own times stay as they are (NO_FAKE_STAT), or every file copied would seem changed in
# the future to Ninja. Run from the clone's top folder.
#   scripts/fresh-root/second-build.sh JOBS
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 JOBS" >&2; exit 2; }
jobs=$1
first=/root/build
elsewhere=/var/tmp/elsewhere/deeper

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends faketime locales \
    >/dev/null
localedef -i fr_CH -f UTF-8 fr_CH.UTF-8
useradd --create-home --shell /bin/bash reproducer
hostname reproduced-elsewhere
mkdir -p "$elsewhere"
cp -a . "$elsewhere/source"
chown -R reproducer: /var/tmp/elsewhere

cd "$elsewhere/source"
umask 0002
if ! env -i HOME=/nonexistent/second-build USER=reproducer LOGNAME=reproducer SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/i_capture_the_path \
    CAPTURE_ENVIRONMENT=i_capture_the_environment \
    TZ=Pacific/Kiritimati LANG=fr_CH.UTF-8 LC_ALL=fr_CH.UTF-8 \
    DEB_BUILD_OPTIONS="nocheck parallel=$jobs" NO_FAKE_STAT=1 \
    setpriv --reuid=reproducer --regid=reproducer --init-groups \
    setarch "$(uname -m)" --uname-2.6 --addr-no-randomize \
    faketime -f +398d scripts/build-package.sh ../build >../build.log 2>&1; then
    tail -n 80 ../build.log
    exit 1
fi

status=0
for deb in "$first"/*.deb; do
    other=$elsewhere/build/$(basename "$deb")
    if cmp -s "$deb" "$other"; then
        echo "the same bytes: $(basename "$deb") $(sha256sum <"$deb" | cut -c1-16)"
    else
        echo "DIFFERENT: $deb and $other"
        status=1
    fi
done
exit "$status"
