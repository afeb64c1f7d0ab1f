#!/usr/bin/env bash
# Builds the Debian package from the source package in debian/, as Debian builds one:
# dpkg-buildpackage on a copy of the source tree (the files git tracks, and those it would track)
# in the build folder, so that what it writes lands there. Gives the source package (.dsc and
# .tar.xz), the binary ones (.deb, with the debug symbols' -dbgsym .deb), the .buildinfo and the
# .changes, and prints the path of the .changes file. DEB_BUILD_OPTIONS is honoured
# (nocheck: the tests are neither built nor run). Options after the build folder are CMake's,
# for the settings: -DSITE_PRESENCE_HOST_WEBMASTER_TOOLS=tools.mysite.cn
#   scripts/build-package.sh [build folder, default build/package] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
shift $(($# > 0 ? 1 : 0))

version=$(dpkg-parsechangelog -S Version)
source_dir=$build/site-presence-$version
rm -rf "$build"
mkdir -p "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        (while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done) |
        tar --null -T - -cf - | tar -xf - -C "$source_dir"
else
    tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$source_dir"
fi

export SITE_PRESENCE_CMAKE_OPTIONS="$*"
(cd "$source_dir" && dpkg-buildpackage --no-sign >&2)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes=$build/site-presence_${version}_$arch.changes
[ -f "$changes" ] || { echo "$0: dpkg-buildpackage gave no $changes" >&2; exit 1; }
echo "$changes"
