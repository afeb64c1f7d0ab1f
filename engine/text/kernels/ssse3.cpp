// The SSSE3 kernel set: byte shuffles pack the kept bytes and characters of a block without a
// branch per character. Built with target attributes beside the SSE2 set and run only on a
// processor that has SSSE3 and POPCNT (every x86-64 processor since about 2009).
#include "engine/text/kernels/kernel_sets.h"

#if defined(SITE_PRESENCE_SSSE3_KERNELS)
#include <tmmintrin.h>

#include <bit>

#include "engine/text/kernels/keep_mask_table.h"
#include "engine/text/kernels/scalar.h"
#include "engine/text/kernels/sse2_blocks.h"

namespace engine::kernels {
namespace {

// A byte is a blank when a shuffle lookup by its low four bits gives the byte itself (0x20,
// 0x09, 0x0A and 0x0D differ in those bits; a high byte looks up zero). Each half of the block
// is packed with one shuffle from the keep-mask table, branch-free. The counts come from
// POPCNT: a count looked up in memory would put a load in the chain of write positions.
struct Ssse3Path {
    [[gnu::target("ssse3")]] static __m128i blanks(__m128i bytes) {
        const __m128i byLowBits = _mm_setr_epi8(0x20, -128, -128, -128, -128, -128, -128, -128,
                                                -128, 0x09, 0x0A, -128, -128, 0x0D, -128, -128);
        return _mm_cmpeq_epi8(_mm_shuffle_epi8(byLowBits, bytes), bytes);
    }
    [[gnu::target("popcnt")]] static unsigned count(unsigned bits) {
        return static_cast<unsigned>(std::popcount(bits));
    }
    [[gnu::target("ssse3,popcnt")]] static unsigned compact(__m128i bytes, const unsigned char*,
                                                            unsigned keep, char16_t* out) {
        const unsigned low = keep & 0xFF;
        const unsigned high = keep >> 8;
        const __m128i lowLanes =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeepMask.indices[low]));
        const __m128i highLanes =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeepMask.indices[high]));
        const __m128i control = _mm_add_epi8(_mm_unpacklo_epi64(lowLanes, highLanes),
                                             _mm_set_epi64x(0x0808080808080808, 0));
        const __m128i packed = _mm_shuffle_epi8(bytes, control);
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(packed, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::popcount(low)),
                         _mm_unpackhi_epi8(packed, zero));
        return static_cast<unsigned>(std::popcount(keep));
    }
};

[[gnu::target("ssse3,popcnt")]] std::size_t decodeStripped(const unsigned char* in,
                                                           std::size_t size, char16_t* out) {
    return sse2::decodeStrippedBlocks<Ssse3Path>(in, size, out);
}

// Packs the lanes of `block` whose bits are set in `keep` (8 bits) to out, with one shuffle:
// the keep-mask table gives the kept lanes, each lane index k becoming the byte pair 2k, 2k + 1
// of the shuffle control.
[[gnu::target("ssse3,popcnt")]] inline std::size_t packLanes(__m128i block, unsigned keep,
                                                             char16_t* out) {
    const __m128i lanes =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeepMask.indices[keep]));
    const __m128i doubled =
        _mm_add_epi8(_mm_unpacklo_epi8(lanes, lanes), _mm_unpacklo_epi8(lanes, lanes));
    const __m128i control = _mm_add_epi8(doubled, _mm_set1_epi16(0x0100));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(block, control));
    return static_cast<std::size_t>(std::popcount(keep));
}

// Sixteen characters at a time. Sixteen without a blank move as they are, on a branch that
// text with blanks between short words rarely takes and dense Chinese nearly always; any other
// two blocks are packed branch-free.
[[gnu::target("ssse3,popcnt")]] std::size_t strip(char16_t* data, std::size_t size) {
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 8));
        const unsigned blank = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(sse2::blankLanes(first), sse2::blankLanes(second))));
        if (blank == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + kept), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + kept + 8), second);
            kept += 16;
            continue;
        }
        kept += packLanes(first, ~blank & 0xFF, data + kept);
        kept += packLanes(second, (~blank >> 8) & 0xFF, data + kept);
    }
    return scalar::stripFrom(data, size, i, kept);
}

// SSSE3 and POPCNT: known at compile time when the build targets them, asked of the processor
// otherwise.
bool supported() {
#if defined(__SSSE3__) && defined(__POPCNT__)
    return true;
#else
    static const bool supported =
        __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return supported;
#endif
}

}  // namespace

const KernelSet kSsse3Kernels = {"Ssse3", &supported, &decodeStripped, &strip};

}  // namespace engine::kernels

#endif
