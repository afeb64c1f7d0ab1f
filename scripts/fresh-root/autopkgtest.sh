#!/usr/bin/env bash
# In a fresh root: debian/tests run by autopkgtest against the built packages, installed into
# this root itself (the null testbed: the root is a throwaway one). Run from the clone's top
# folder, after package-build.sh.
#   scripts/fresh-root/autopkgtest.sh
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null
autopkgtest /root/build/site-presence_*.changes -- null
