#!/usr/bin/env bash
# The sources of Debian's own archive that this machine's apt uses, as apt itself reads them from
# both of its formats (apt-get indextargets: the one-line and the deb822 files, with their
# options, Enabled: no and all): one "URI SUITE COMPONENT" a line, for the binary packages
# ("deb"), or with --source for the source packages ("deb-src"). Debian's are those whose Release
# file names Debian as its origin, which apt knows once its lists are downloaded (apt-get update).
# Prints nothing when there are none.
#   scripts/debian-sources.sh [--source]
set -euo pipefail
case "${1:-}" in
    "") target_of=deb ;;
    --source) target_of=deb-src ;;
    *) echo "usage: $0 [--source]" >&2; exit 2 ;;
esac
case "$target_of" in
    deb) identifier=Packages ;;
    deb-src) identifier=Sources ;;
esac
# One target a line for each architecture: each source once, in apt's order.
# shellcheck disable=SC2016 # apt's own placeholders, which apt fills in
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    "Target-Of: $target_of" "Identifier: $identifier" "Origin: Debian" | awk '!seen[$0]++'
