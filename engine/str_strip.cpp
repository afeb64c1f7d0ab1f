// Blank stripping of page text.
#include <cstdint>
#include <string>

#include "engine/engine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// Bits 0x09 tab, 0x0A line feed, 0x0D carriage return and 0x20 space.
constexpr std::uint64_t kLowBlanks =
    (1ULL << 0x09) | (1ULL << 0x0A) | (1ULL << 0x0D) | (1ULL << 0x20);

// U+F8F5 is what a lone byte 0xFF decodes to; it goes with the blanks so that no such byte
// leaves a trace in the page text.
constexpr char16_t kByteFFCharacter = u'\uF8F5';

inline unsigned blankBit(char16_t c) {
    const unsigned low = static_cast<unsigned>((kLowBlanks >> (c & 63)) & (c < 64 ? 1 : 0));
    return low | (c == kByteFFCharacter ? 1u : 0u);
}

}  // namespace

std::u16string& strStrip(std::u16string& s) {
    // One pass: every character is written to the keep position, which moves on only when the
    // character stays. The keep position never passes the read position.
    char16_t* const data = s.data();
    const std::size_t size = s.size();
    std::size_t kept = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight characters at a time: the blanks are found with lane compares, a block without one
    // moves as a whole, and a block with some moves character by character, the keep position
    // advancing by the block's bits rather than by a branch per character.
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i carriageReturn = _mm_set1_epi16(0x0D);
    const __m128i lineFeed = _mm_set1_epi16(0x0A);
    const __m128i tab = _mm_set1_epi16(0x09);
    const __m128i byteFF = _mm_set1_epi16(static_cast<short>(kByteFFCharacter));
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i blanks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(block, space), _mm_cmpeq_epi16(block, carriageReturn)),
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(block, lineFeed), _mm_cmpeq_epi16(block, tab)),
                _mm_cmpeq_epi16(block, byteFF)));
        const unsigned blankMask = static_cast<unsigned>(_mm_movemask_epi8(blanks));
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
    for (; i < size; ++i) {
        const char16_t c = data[i];
        data[kept] = c;
        kept += 1 - blankBit(c);
    }
    s.resize(kept);
    return s;
}

}  // namespace engine
