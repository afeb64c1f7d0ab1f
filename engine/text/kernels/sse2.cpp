// The SSE2 kernel set: sixteen bytes or eight characters a step with the instructions every
// x86-64 processor has.
#include "engine/text/kernels/kernel_sets.h"

#if defined(SITE_PRESENCE_SSE2_KERNELS)
#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "engine/text/kernels/scalar.h"
#include "engine/text/kernels/sse2_blocks.h"

namespace engine::kernels {
namespace {

// Four compares find the blanks. A block without any is widened and stored whole; otherwise the
// kept bytes are moved one by one, the write position advancing by the keep bit rather than by
// a branch.
struct Sse2Path {
    static __m128i blanks(__m128i bytes) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x20)),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x0D))),
                            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x0A)),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x09))));
    }
    // Bits set in a 16-bit mask, from a table: the processor may lack POPCNT.
    static unsigned count(unsigned bits) {
        static constexpr auto kBitsSet = [] {
            std::array<std::uint8_t, 256> table{};
            for (unsigned byte = 0; byte < 256; ++byte) {
                table[byte] = static_cast<std::uint8_t>(std::popcount(byte));
            }
            return table;
        }();
        return kBitsSet[bits & 0xFF] + kBitsSet[bits >> 8];
    }
    static unsigned compact(__m128i bytes, const unsigned char* block, unsigned keep,
                            char16_t* out) {
        if (keep == 0xFFFF) {
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            return 16;
        }
        unsigned written = 0;
        for (unsigned k = 0; k < 16; ++k) {
            out[written] = block[k];
            written += (keep >> k) & 1;
        }
        return written;
    }
};

std::size_t decodeStripped(const unsigned char* in, std::size_t size, char16_t* out) {
    return sse2::decodeStrippedBlocks<Sse2Path>(in, size, out);
}

// Eight characters at a time: a block without a blank moves as a whole, and a block with some
// moves character by character, the keep position advancing by the block's bits.
std::size_t strip(char16_t* data, std::size_t size) {
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const unsigned blankMask =
            static_cast<unsigned>(_mm_movemask_epi8(sse2::blankLanes(block)));
        if (blankMask == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + kept), block);
            kept += 8;
            continue;
        }
        alignas(16) char16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), block);
        for (unsigned k = 0; k < 8; ++k) {
            data[kept] = lanes[k];
            kept += 1 - ((blankMask >> (2 * k)) & 1);
        }
    }
    return scalar::stripFrom(data, size, i, kept);
}

}  // namespace

const KernelSet kSse2Kernels = {"Sse2", [] { return true; }, &decodeStripped, &strip};

}  // namespace engine::kernels

#endif
