#!/usr/bin/env python3
"""Makes a delay-import library from a MinGW import library: the same functions of the same DLLs
(one import library may name several, as runtimeobject names Windows' API sets), each loaded by
the runtime's delay-load helper at its first call, and the import library's own code and data
(ws2_32's gai_strerrorW, shell32's interface identifiers) as they are. Run by
cmake/DelayLoadedImports.cmake.
    delay_import_library.py NM DLLTOOL AR IMPORT_LIBRARY OUTPUT"""

import os
import re
import shutil
import subprocess
import sys


def run(command, folder=None):
    return subprocess.run(command, cwd=folder, check=True, capture_output=True, text=True).stdout


def main(nm, dlltool, ar, import_library, output):
    folder = os.path.dirname(os.path.abspath(output))
    stem = os.path.splitext(os.path.basename(output))[0]
    work = os.path.join(folder, stem + ".parts")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    # The DLLs' names as the import library spells them; each import's member is named after its
    # DLL: lib<DLL without extension>s<number>.o, and defines __imp_<function>.
    dlls = {os.path.splitext(name)[0].lower(): name
            for name in run([dlltool, "--identify", import_library]).split()}
    functions = {}
    own_members = set()
    import_members = set()
    for line in run([nm, "-A", "--defined-only", import_library]).splitlines():
        member, _, symbol = line.split(":")[-2], None, line.split()[-1]
        found = re.fullmatch(r"lib(.+)s[0-9]+\.o", member)
        if symbol.startswith("__imp_") and found and found.group(1).lower() in dlls:
            functions.setdefault(dlls[found.group(1).lower()], set()).add(symbol[len("__imp_"):])
            import_members.add(member)
        elif symbol.startswith("__imp_") or symbol.startswith("_head_") or symbol.endswith("_iname"):
            import_members.add(member)
        else:
            own_members.add(member)
    if not functions:
        sys.exit(f"{import_library} names no function of {', '.join(dlls.values()) or 'any DLL'}")

    objects = []
    for index, dll in enumerate(sorted(functions)):
        # dlltool names the delay-import descriptor and its helpers after the output's name: one of
        # its own for each DLL of each library, or the link would merge them.
        part = f"{stem}_{index}"
        with open(os.path.join(work, part + ".def"), "w") as definitions:
            definitions.write(f"LIBRARY {dll}\nEXPORTS\n" + "".join(
                name + "\n" for name in sorted(functions[dll])))
        # File names alone, so that nothing of the build folder goes into those names.
        run([dlltool, "--input-def", part + ".def", "--dllname", dll, "--output-delaylib",
             part + ".a", "--temp-prefix", part], work)
        unpacked = os.path.join(work, part)
        os.makedirs(unpacked)
        run([ar, "x", os.path.join("..", part + ".a")], unpacked)
        objects += [os.path.join(part, name) for name in run([ar, "t", part + ".a"], work).split()]
    own = sorted(own_members - import_members)
    if own:
        run([ar, "x", import_library] + own, work)
        objects += own
    if os.path.exists(output):
        os.remove(output)
    run([ar, "rcsD", output] + objects, work)
    shutil.rmtree(work)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
