// Blank stripping of page text.
#include <bit>
#include <cstdint>
#include <string>

#include "engine/blanks.h"
#include "engine/engine.h"
#include "engine/keep_mask_table.h"
#include "engine/page_text_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(SITE_PRESENCE_SSSE3_PATHS)
#include <tmmintrin.h>
#endif

namespace engine {
namespace {

inline unsigned blankBit(char16_t c) {
    return asciiBlankBit(c) | (c == kByteFFCharacter ? 1u : 0u);
}

// Every character is written to the keep position, which moves on only when the character
// stays. The keep position never passes the read position.
std::size_t stripFrom(char16_t* data, std::size_t size, std::size_t i, std::size_t kept) {
    for (; i < size; ++i) {
        const char16_t c = data[i];
        data[kept] = c;
        kept += 1 - blankBit(c);
    }
    return kept;
}

#if defined(__SSE2__)
// All lanes equal to one of the five characters.
inline __m128i blankLanes(__m128i block) {
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i carriageReturn = _mm_set1_epi16(0x0D);
    const __m128i lineFeed = _mm_set1_epi16(0x0A);
    const __m128i tab = _mm_set1_epi16(0x09);
    const __m128i byteFF = _mm_set1_epi16(static_cast<short>(kByteFFCharacter));
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(block, space), _mm_cmpeq_epi16(block, carriageReturn)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, lineFeed), _mm_cmpeq_epi16(block, tab)),
                     _mm_cmpeq_epi16(block, byteFF)));
}
#endif

}  // namespace

namespace kernels {

std::size_t stripBaseline(char16_t* data, std::size_t size) {
    std::size_t kept = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight characters at a time: a block without a blank moves as a whole, and a block with
    // some moves character by character, the keep position advancing by the block's bits.
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const unsigned blankMask = static_cast<unsigned>(_mm_movemask_epi8(blankLanes(block)));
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
#endif
    return stripFrom(data, size, i, kept);
}

#if defined(SITE_PRESENCE_SSSE3_PATHS)
namespace {

// Packs the lanes of `block` whose bits are set in `keep` (8 bits) to out, with one shuffle:
// the keep-mask table gives the kept lanes, each lane index k becoming the byte pair 2k, 2k + 1
// of the shuffle control. The count comes from POPCNT: a count looked up in memory would put a
// load in the chain of keep positions.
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

}  // namespace

// Sixteen characters at a time. Sixteen without a blank move as they are, on a branch that
// text with blanks between short words rarely takes and dense Chinese nearly always; any other
// two blocks are packed branch-free.
[[gnu::target("ssse3,popcnt")]] std::size_t stripSsse3(char16_t* data, std::size_t size) {
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 8));
        const unsigned blank = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(blankLanes(first), blankLanes(second))));
        if (blank == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + kept), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + kept + 8), second);
            kept += 16;
            continue;
        }
        kept += packLanes(first, ~blank & 0xFF, data + kept);
        kept += packLanes(second, (~blank >> 8) & 0xFF, data + kept);
    }
    return stripFrom(data, size, i, kept);
}
#endif

}  // namespace kernels

std::u16string& strStrip(std::u16string& s) {
#if defined(SITE_PRESENCE_SSSE3_PATHS)
    const std::size_t kept = kernels::hasSsse3() ? kernels::stripSsse3(s.data(), s.size())
                                                 : kernels::stripBaseline(s.data(), s.size());
#else
    const std::size_t kept = kernels::stripBaseline(s.data(), s.size());
#endif
    s.resize(kept);
    return s;
}

}  // namespace engine
