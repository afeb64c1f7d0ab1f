#!/usr/bin/env bash
# lintian on a build's .changes file: the source package and every binary one, with every tag
# that is information or pedantic. Prints the tags found; fails when there is one. The one tag
# left out is newer-standards-version: debian/control follows Debian's current policy, which
# Debian 12's lintian predates.
#   scripts/lintian-changes.sh <.changes file>
set -euo pipefail
changes=${1:?usage: $0 <.changes file>}
status=0
output=$(timeout 600 lintian --info --pedantic --suppress-tags newer-standards-version \
    "$changes" 2>&1) || status=$?
# lintian's remark on being run as root is no finding about the package.
output=$(grep -v '^running with root privileges is not recommended!$' <<<"$output" || true)
if [ -n "$output" ] || [ "$status" -ne 0 ]; then
    printf '  lintian: %s\n' "${output//$'\n'/$'\n'  lintian: }"
    echo "lintian: findings on $(basename "$changes") (exit status $status)"
    exit 1
fi
echo "lintian: nothing to say on $(basename "$changes") (--info --pedantic)"
