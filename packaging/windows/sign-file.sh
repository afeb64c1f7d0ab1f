#!/bin/sh
# Signs a Windows program in place with the publisher's code signing certificate, through
# osslsigncode (Authenticode, SHA-256), for the build's signing setting:
#   sign-file.sh [--timestamp URL] PKCS12 PASSWORD_FILE FILE
# PKCS12 holds the certificate, its chain and the private key; PASSWORD_FILE holds the key's
# password, so that it never stands on a command line or in a log. --timestamp asks an RFC 3161
# time-stamp authority to vouch for the time, so that the signature outlives the certificate.
set -eu

timestamp=
if [ "${1:-}" = --timestamp ]; then
    timestamp=${2:?--timestamp needs the URL of a time-stamp authority}
    shift 2
fi
if [ $# -ne 3 ]; then
    echo "usage: $0 [--timestamp URL] PKCS12 PASSWORD_FILE FILE" >&2
    exit 2
fi
pkcs12=$1
password_file=$2
file=$3

# osslsigncode writes a new file, and never over one that exists.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
signed=$scratch/signed
# The signature's description is what Windows shows as the program's name when it asks
# whether to let the program change the computer.
set -- -h sha256 -n "Site Presence" -pkcs12 "$pkcs12" -readpass "$password_file"
if [ -n "$timestamp" ]; then
    set -- "$@" -ts "$timestamp"
fi
osslsigncode sign "$@" -in "$file" -out "$signed" >/dev/null
# Written over the file rather than moved, so that the file keeps its mode.
cat "$signed" >"$file"
