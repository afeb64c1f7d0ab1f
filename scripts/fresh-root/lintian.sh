#!/usr/bin/env bash
# In a fresh root: lintian on the built .changes, which must say nothing
# (scripts/lintian-changes.sh). Run from the clone's top folder, after package-build.sh.
#   scripts/fresh-root/lintian.sh
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null
scripts/lintian-changes.sh /root/build/site-presence_*.changes
