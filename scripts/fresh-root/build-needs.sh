#!/usr/bin/env bash
# In a fresh root, as Debian's builders do: build-essential and the Build-Depends of
# debian/control, nothing else. Run from the clone's top folder.
#   scripts/fresh-root/build-needs.sh
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends build-essential >/dev/null
apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null
