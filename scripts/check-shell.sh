#!/usr/bin/env bash
# Runs shellcheck on every shell file of the project: the files named *.sh and those whose first
# line starts sh or bash, outside the build folders. Its settings are .shellcheckrc's (sourced
# files followed from the sourcing script's folder); an exception is disabled where it stands,
# with its reason. The status is shellcheck's.
#   scripts/check-shell.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 0 ]; then
    echo "usage: $0" >&2
    exit 2
fi

files=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || head -n 1 "$file" | grep -Eq '^#!(/usr)?/bin/(env )?(ba)?sh( |$)'; then
        files+=("$file")
    fi
done < <(find . \( -path ./build -o -path ./.git -o -path ./obj-\* -o -path ./debian/.debhelper \
    -o -path ./debian/site-presence \) -prune -o -type f -print0 | sort -z)
echo "shellcheck $(shellcheck --version | sed -n 's/^version: //p') on ${#files[@]} shell files"
shellcheck "${files[@]}"
