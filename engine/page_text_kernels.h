// The code paths behind decodeCp936Stripped and strStrip, one per instruction set, so that
// every path can be exercised on any machine that runs it. The public functions pick the best
// path the processor offers.
#pragma once

#include <cstddef>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define SITE_PRESENCE_SSSE3_PATHS 1
#endif

namespace engine::kernels {

// Decodes in[0, size) with code page 936 into out (room for `size` characters), leaving out
// U+0020, U+000D, U+000A, U+0009 and U+F8F5; returns the number of characters written.
// Baseline: SSE2 where the target has it, plain C++ otherwise.
std::size_t decodeStrippedBaseline(const unsigned char* in, std::size_t size, char16_t* out);

// Removes the five blank characters from data[0, size) in place; returns the length left.
std::size_t stripBaseline(char16_t* data, std::size_t size);

#if defined(SITE_PRESENCE_SSSE3_PATHS)
// The same with SSSE3 byte shuffles (and POPCNT for counts); call only when hasSsse3().
std::size_t decodeStrippedSsse3(const unsigned char* in, std::size_t size, char16_t* out);
std::size_t stripSsse3(char16_t* data, std::size_t size);
#endif

// Whether the SSSE3 paths were built and the processor running this offers what they use:
// SSSE3 and POPCNT (every x86-64 processor since about 2009 does).
inline bool hasSsse3() {
#if defined(SITE_PRESENCE_SSSE3_PATHS) && defined(__SSSE3__) && defined(__POPCNT__)
    return true;
#elif defined(SITE_PRESENCE_SSSE3_PATHS) && (defined(__x86_64__) || defined(__i386__))
    static const bool supported =
        __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return supported;
#else
    return false;
#endif
}

}  // namespace engine::kernels
