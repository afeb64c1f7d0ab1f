// The kernels behind decodeCp936Stripped and stripBlanks, one set per instruction set: a scalar set
// that every build has, and SSE2 and SSSE3 sets on x86. The engine runs the best set the
// processor offers, chosen once; tests, fuzz targets and benchmarks run every set it supports.
#pragma once

#include <cstddef>
#include <vector>

namespace engine::kernels {

struct KernelSet {
    const char* name;
    // Whether the processor running this offers every instruction the set uses.
    bool (*supported)();
    // Decodes in[0, size) with code page 936 into out (room for `size` characters), leaving out
    // U+0020, U+000D, U+000A, U+0009 and U+F8F5; returns the number of characters written.
    std::size_t (*decodeStripped)(const unsigned char* in, std::size_t size, char16_t* out);
    // Removes those five characters from data[0, size) in place; returns the length left.
    std::size_t (*strip)(char16_t* data, std::size_t size);
};

// The sets built into this program that this processor runs, the scalar set first and the best
// last.
std::vector<const KernelSet*> supportedKernelSets();

// The best of them, chosen on the first call.
const KernelSet& activeKernels();

}  // namespace engine::kernels
