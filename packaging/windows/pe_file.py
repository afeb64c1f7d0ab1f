"""The parts of a 64-bit Windows executable (PE32+) that the build sets after the link and the tests
check: the header's flags and checksum, the data directories, the imported DLLs, the load
configuration and the manifest. The standard library only: the python3 on PATH need not be
Debian's."""

import struct

LOAD_CONFIG_DIRECTORY = 10
IMPORT_DIRECTORY = 1
RESOURCE_DIRECTORY = 2
MANIFEST_RESOURCE = 24
# IMAGE_LOAD_CONFIG_DIRECTORY64: DependentLoadFlags is the 16-bit field at offset 78.
DEPENDENT_LOAD_FLAGS_OFFSET = 78


class PeFile:
    def __init__(self, data):
        self.data = bytearray(data)
        if self.data[:2] != b"MZ":
            raise ValueError("not an executable (no MZ header)")
        self.header = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[self.header:self.header + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        coff = self.header + 4
        (self.machine, section_count, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", self.data, coff)
        self.optional = coff + 20
        if struct.unpack_from("<H", self.data, self.optional)[0] != 0x20B:
            raise ValueError("not a 64-bit (PE32+) image")
        self.image_base = struct.unpack_from("<Q", self.data, self.optional + 24)[0]
        self.checksum_at = self.optional + 64
        self.dll_characteristics_at = self.optional + 70
        self.directories = self.optional + 112
        self.sections = []
        at = self.optional + optional_size
        for _ in range(section_count):
            name, virtual_size, rva, raw_size, raw_at = struct.unpack_from("<8sIIII", self.data, at)
            self.sections.append((name.rstrip(b"\0").decode(), rva, max(virtual_size, raw_size),
                                  raw_at, raw_size))
            at += 40

    @property
    def dll_characteristics(self):
        return struct.unpack_from("<H", self.data, self.dll_characteristics_at)[0]

    def directory(self, index):
        """(RVA, size) of data directory `index`."""
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def set_directory(self, index, rva, size):
        struct.pack_into("<II", self.data, self.directories + 8 * index, rva, size)

    def offset(self, rva):
        """The file offset of `rva`; None where no section's file data holds it."""
        for _, start, size, raw_at, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw_at + rva - start
        return None

    def string(self, rva):
        at = self.offset(rva)
        return bytes(self.data[at:self.data.index(b"\0", at)]).decode("ascii")

    def imports(self):
        """The names of the DLLs of the import table (not the delay-loaded ones), as written."""
        rva, _ = self.directory(IMPORT_DIRECTORY)
        names = []
        if rva == 0:
            return names
        at = self.offset(rva)
        while True:
            descriptor = struct.unpack_from("<IIIII", self.data, at)
            if descriptor == (0, 0, 0, 0, 0):
                return names
            names.append(self.string(descriptor[3]))
            at += 20

    def dependent_load_flags(self):
        """DependentLoadFlags of the load configuration; None when there is none or it is too
        short to hold them."""
        rva, size = self.directory(LOAD_CONFIG_DIRECTORY)
        if rva == 0 or size < DEPENDENT_LOAD_FLAGS_OFFSET + 2:
            return None
        at = self.offset(rva)
        if at is None:
            return None
        declared = struct.unpack_from("<I", self.data, at)[0]
        if declared < DEPENDENT_LOAD_FLAGS_OFFSET + 2:
            return None
        return struct.unpack_from("<H", self.data, at + DEPENDENT_LOAD_FLAGS_OFFSET)[0]

    def manifest(self):
        """The text of the first manifest resource; empty when there is none."""
        rva, _ = self.directory(RESOURCE_DIRECTORY)
        if rva == 0:
            return ""
        root = self.offset(rva)

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, table + 12)
            for index in range(named + numbered):
                yield struct.unpack_from("<II", self.data, table + 16 + 8 * index)

        for identifier, target in entries(root):
            if identifier == MANIFEST_RESOURCE and target & 0x80000000:
                level = root + (target & 0x7FFFFFFF)
                # The first name, then its first language, leads to the data entry.
                for _ in range(2):
                    _, target = next(entries(level))
                    level = root + (target & 0x7FFFFFFF)
                data_rva, data_size = struct.unpack_from("<II", self.data, level)
                at = self.offset(data_rva)
                return bytes(self.data[at:at + data_size]).decode("utf-8", "replace")
        return ""

    def update_checksum(self):
        """The header's checksum, as Windows' CheckSumMappedFile computes it: the file's 16-bit
        words summed with end-around carry, the checksum field counted as 0, plus the length."""
        struct.pack_into("<I", self.data, self.checksum_at, 0)
        padded = self.data + b"\0" * (len(self.data) % 2)
        total = sum(struct.unpack_from("<%dH" % (len(padded) // 2), padded))
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        struct.pack_into("<I", self.data, self.checksum_at, total + len(self.data))

    @property
    def checksum(self):
        return struct.unpack_from("<I", self.data, self.checksum_at)[0]
