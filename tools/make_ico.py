#!/usr/bin/env python3
"""Writes a Windows icon file holding the given PNG pictures, one entry each, stored as PNG.

Windows Vista and later read PNG entries at every size; the program file's icon carries the
application icon at all the sizes the desktop draws. Usage: make_ico.py OUTPUT.ico PICTURE.png...
"""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico.py: {name} is not a PNG picture")
    width, height = struct.unpack(">II", data[16:24])
    if not (0 < width <= 256 and 0 < height <= 256):
        sys.exit(f"make_ico.py: {name} is {width} x {height}; an icon entry is at most 256 px")
    return width, height


def main(output, pictures):
    images = []
    for name in pictures:
        with open(name, "rb") as picture:
            data = picture.read()
        images.append((png_size(data, name), data))
    images.sort(key=lambda image: image[0])
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, payload = b"", b""
    for (width, height), data in images:
        # A width or height of 256 is written as 0; 32 bits per pixel, no palette.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset + len(payload))
        payload += data
    with open(output, "wb") as icon:
        icon.write(header + entries + payload)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
