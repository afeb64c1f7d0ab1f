#!/usr/bin/env python3
"""Points the load configuration directory of a linked program at the structure it defines as
`_load_config_used` and fixes the header's checksum: GNU ld 2.40 leaves that directory empty.
The structure's address comes from the link's map (the program is stripped).
    set_load_config.py PROGRAM.exe LINK.map"""

import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_file import LOAD_CONFIG_DIRECTORY, PeFile  # noqa: E402


def main(program, link_map):
    with open(link_map, encoding="utf-8", errors="replace") as lines:
        addresses = {int(found.group(1), 16) for found in
                     (re.match(r"\s+0x([0-9a-f]+)\s+_load_config_used$", line) for line in lines)
                     if found}
    if len(addresses) != 1:
        sys.exit(f"{link_map} names _load_config_used {len(addresses)} times, not once")
    with open(program, "rb") as file:
        image = PeFile(file.read())
    rva = addresses.pop() - image.image_base
    at = image.offset(rva)
    if at is None:
        sys.exit(f"{program} holds no data at _load_config_used (RVA {rva:#x})")
    # The structure's first field is its own size.
    size = struct.unpack_from("<I", image.data, at)[0]
    if not 0 < size <= 0x400:
        sys.exit(f"{program}: what stands at _load_config_used (RVA {rva:#x}) is no load configuration")
    image.set_directory(LOAD_CONFIG_DIRECTORY, rva, size)
    image.update_checksum()
    with open(program, "r+b") as file:
        file.write(image.data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
