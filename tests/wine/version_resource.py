#!/usr/bin/env python3
"""Prints the value of KEY in the version resource of the Windows executable FILE, or nothing.
The resource holds each key, then, aligned to four bytes, its value, as UTF-16 strings.
    tests/wine/version_resource.py FILE KEY"""
import sys


def value(data, key):
    at = data.find((key + "\0").encode("utf-16-le"), data.find("VS_VERSION_INFO".encode("utf-16-le")))
    if at < 0:
        return None
    at += len(key) * 2 + 2
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while end < len(data) and data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as file:
        found = value(file.read(), sys.argv[2])
    if found is not None:
        print(found)


if __name__ == "__main__":
    main()
