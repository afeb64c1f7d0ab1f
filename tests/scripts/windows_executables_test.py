#!/usr/bin/env python3
"""The Windows executables that are handed out, checked for what keeps a planted DLL or an exploit
out: each imports directly only Windows' KnownDLLs (packaging/windows/known-dlls.txt) and API
sets, and DEP (NX_COMPAT) is on; the program also has ASLR with high entropy (DYNAMIC_BASE and
HIGH_ENTROPY_VA) and a load configuration whose DependentLoadFlags restrict the search for its
imports to System32. One line per check, then "N passed, N failed".
    windows_executables_test.py --program EXE [--nsis INSTALLER_OR_UNINSTALLER]...
The installer and the uninstaller are NSIS's stub, whose Debian build has its relocations stripped
(no ASLR, no load configuration); its one import that is no KnownDLL, comctl32.dll, Windows takes
from its side-by-side store, never from the installer's folder, when the manifest asks for the
Common Controls 6 assembly."""

import argparse
import os
import sys

packaging = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "windows")
sys.path.insert(0, packaging)
from pe_file import PeFile  # noqa: E402

NX_COMPAT = 0x0100
DYNAMIC_BASE = 0x0040
HIGH_ENTROPY_VA = 0x0020
RELOCS_STRIPPED = 0x0001
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x0800
API_SET_PREFIXES = ("api-ms-win-", "ext-ms-win-")
COMMON_CONTROLS_6 = "Microsoft.Windows.Common-Controls"


def known_dlls():
    with open(os.path.join(packaging, "known-dlls.txt")) as lines:
        return {line.strip() for line in lines if line.strip() and not line.startswith("#")}


def foreign_imports(image, allowed):
    return [name for name in image.imports()
            if name.lower() not in allowed and not name.lower().startswith(API_SET_PREFIXES)]


def checks(path, kind):
    """(name, passed, detail) for each property the file of this kind must have."""
    with open(path, "rb") as file:
        image = PeFile(file.read())
    flags = image.dll_characteristics
    allowed = known_dlls()
    if kind == "nsis" and COMMON_CONTROLS_6 in image.manifest():
        allowed.add("comctl32.dll")
    foreign = foreign_imports(image, allowed)
    yield ("imports only Windows' KnownDLLs and API sets", not foreign,
           "imports " + ", ".join(foreign) if foreign else "")
    yield ("DEP (NX_COMPAT)", bool(flags & NX_COMPAT), f"DllCharacteristics {flags:#06x}")
    if kind == "program":
        yield ("ASLR (DYNAMIC_BASE, with relocations)",
               bool(flags & DYNAMIC_BASE) and not image.characteristics & RELOCS_STRIPPED,
               f"DllCharacteristics {flags:#06x}")
        yield ("high-entropy ASLR (HIGH_ENTROPY_VA)", bool(flags & HIGH_ENTROPY_VA),
               f"DllCharacteristics {flags:#06x}")
        load_flags = image.dependent_load_flags()
        yield ("its load configuration's DependentLoadFlags are LOAD_LIBRARY_SEARCH_SYSTEM32",
               load_flags == LOAD_LIBRARY_SEARCH_SYSTEM32,
               "no load configuration" if load_flags is None else f"DependentLoadFlags {load_flags:#x}")
        checksum = image.checksum
        image.update_checksum()
        yield ("its header's checksum is the file's", checksum == image.checksum,
               f"{checksum:#x}, the file's {image.checksum:#x}")
    elif kind == "nsis":
        yield ("its manifest asks for the Common Controls 6 assembly (comctl32 side by side)",
               COMMON_CONTROLS_6 in image.manifest(), "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--nsis", action="append", default=[])
    arguments = parser.parse_args()
    passed = failed = 0
    for kind, paths in (("program", arguments.program), ("nsis", arguments.nsis)):
        for path in paths:
            for name, ok, detail in checks(path, kind):
                print(f"{'PASS' if ok else 'FAIL'} {os.path.basename(path)}: {name}"
                      + (f" ({detail})" if detail and not ok else ""))
                passed, failed = passed + ok, failed + (not ok)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
