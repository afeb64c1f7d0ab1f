// Code page 936 decoding and blank stripping in one pass over the bytes.
//
// The five characters stripping removes come from bytes that are easy to see before decoding:
// U+0020, U+000D, U+000A and U+0009 only from those ASCII bytes (a pair's trail byte is 0x40 or
// more, and no pair decodes to them), and U+F8F5 only from a lone byte 0xFF (0xFF never starts
// a pair nor ends one; after a lead byte it gives "?" for the lead and is decoded afresh). So
// every byte's character is written, and the write position moves on unless the byte was one
// of those.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/blanks.h"
#include "engine/cp936_high_byte.h"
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

// 1 when the ASCII byte stays in the page text, 0 when it is a blank.
inline unsigned keepsAsciiByte(unsigned byte) {
    return 1 - asciiBlankBit(byte);
}

// The character at in[i], a high byte: a pair, or a lone byte (0x80, 0xFF, or a lead byte
// before a byte that cannot follow it or at the end).
inline void decodeHighByte(const unsigned char* in, std::size_t& i, std::size_t size, char16_t* out,
                           std::size_t& o) {
    const unsigned lead = in[i];
    const unsigned next = i + 1 < size ? in[i + 1] : 0;
    if (lead - cp936::kLeadFirst < unsigned{cp936::kLeadCount} && cp936::isTrailByte(next)) {
        out[o++] = cp936::kPairs[lead - cp936::kLeadFirst][next - cp936::kTrailFirst];
        i += 2;
        return;
    }
    i += cp936::decodeHighByte(in, i, size, out + o);
    o += lead != 0xFF ? 1 : 0;
}

// One character at in[i], whatever its first byte.
inline void decodeOne(const unsigned char* in, std::size_t& i, std::size_t size, char16_t* out,
                      std::size_t& o) {
    const unsigned byte = in[i];
    if (byte < 0x80) {
        out[o] = static_cast<char16_t>(byte);
        o += keepsAsciiByte(byte);
        ++i;
    } else {
        decodeHighByte(in, i, size, out, o);
    }
}

#if defined(__SSE2__)
// The number of pairs that 16 bytes, read from the start of a character, begin with: pairs
// last while every lead byte (even place) is 0x81..0xFE and every trail byte (odd place)
// 0x80..0xFE. `high` has a bit for every byte 0x80 or above.
inline unsigned leadingPairs(__m128i bytes, unsigned high) {
    const unsigned ff = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xFF)))));
    const unsigned euro = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80)))));
    const unsigned stop = (~high & 0xFFFF) | ff | (euro & 0x5555) | 0x10000;
    return static_cast<unsigned>(std::countr_zero(stop)) / 2;
}

// The characters of the first `pairs` pairs of the 16 bytes (up to eight) into out[0, pairs);
// out[pairs, 8) gets characters of no meaning. The table indices, lead * span + trail - (first
// lead * span + first trail), are worked out for all eight at once in 16-bit lanes; the lanes
// past `pairs` look up the first slot, so every read stays inside the table.
inline void decodePairs(__m128i bytes, unsigned pairs, char16_t* out) {
    const __m128i lead = _mm_and_si128(bytes, _mm_set1_epi16(0x00FF));
    const __m128i trail = _mm_srli_epi16(bytes, 8);
    const __m128i index = _mm_sub_epi16(
        _mm_add_epi16(_mm_mullo_epi16(lead, _mm_set1_epi16(cp936::kTrailSpan)), trail),
        _mm_set1_epi16(
            static_cast<short>(cp936::kLeadFirst * cp936::kTrailSpan + cp936::kTrailFirst)));
    const __m128i inUse = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(pairs)),
                                          _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    const __m128i safeIndex = _mm_and_si128(index, inUse);
    const char16_t* const table = &cp936::kPairs[0][0];
    out[0] = table[_mm_extract_epi16(safeIndex, 0)];
    out[1] = table[_mm_extract_epi16(safeIndex, 1)];
    out[2] = table[_mm_extract_epi16(safeIndex, 2)];
    out[3] = table[_mm_extract_epi16(safeIndex, 3)];
    out[4] = table[_mm_extract_epi16(safeIndex, 4)];
    out[5] = table[_mm_extract_epi16(safeIndex, 5)];
    out[6] = table[_mm_extract_epi16(safeIndex, 6)];
    out[7] = table[_mm_extract_epi16(safeIndex, 7)];
}

// Blocks of 16 bytes, each read from the start of a character. Of a block that starts with
// ASCII, the ASCII bytes up to the first high byte are packed to the front by Path::compact,
// without their blanks; the block from that high byte on is read next. A block that starts
// with a high byte has its leading pairs looked up at once, and a character after them that is
// no such pair (a lone byte, or a lead byte whose trail is ASCII) is decoded on its own.
// Path::compact and decodePairs write up to 16 and 8 characters at out + o; the output lags the
// input (o <= i), so that stays inside the buffer of `size` characters. A block of ASCII only
// and a block of eight pairs move on by 16 on a branch of their own, so that the next block's
// load does not wait for this one's masks.
template <typename Path>
[[gnu::always_inline]] inline std::size_t decodeStrippedBlocks(const unsigned char* in,
                                                               std::size_t size, char16_t* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i + 16 <= size) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if ((high & 1) == 0) {
            const unsigned keep = ~static_cast<unsigned>(_mm_movemask_epi8(Path::blanks(bytes)));
            if (high == 0) {
                o += Path::compact(bytes, in + i, keep & 0xFFFF, out + o);
                i += 16;
                continue;
            }
            const unsigned ascii = static_cast<unsigned>(std::countr_zero(high));
            o += Path::compact(bytes, in + i, keep & ((1u << ascii) - 1), out + o);
            i += ascii;
            if (i + 16 > size) {
                break;
            }
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        }
        const unsigned pairs = leadingPairs(bytes, high);
        decodePairs(bytes, pairs, out + o);
        if (pairs == 8) {
            i += 16;
            o += 8;
            continue;
        }
        i += 2 * pairs;
        o += pairs;
        if (in[i] >= 0x80) {
            decodeHighByte(in, i, size, out, o);
        }
    }
    while (i < size) {
        decodeOne(in, i, size, out, o);
    }
    return o;
}

// SSE2: four compares find the blanks. A block without any is widened and stored whole;
// otherwise the kept bytes are moved one by one, the write position advancing by the keep bit
// rather than by a branch.
struct Sse2Path {
    static __m128i blanks(__m128i bytes) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x20)),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x0D))),
                            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x0A)),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x09))));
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
#endif

#if defined(SITE_PRESENCE_SSSE3_PATHS)
// SSSE3: a byte is a blank when a shuffle lookup by its low four bits gives the byte itself
// (0x20, 0x09, 0x0A and 0x0D differ in those bits; a high byte looks up zero). Each half of the
// block is packed with one shuffle from the keep-mask table, branch-free. The counts come from
// POPCNT: a count looked up in memory would put a load in the chain of write positions.
struct Ssse3Path {
    [[gnu::target("ssse3")]] static __m128i blanks(__m128i bytes) {
        const __m128i byLowBits = _mm_setr_epi8(0x20, -128, -128, -128, -128, -128, -128, -128,
                                                -128, 0x09, 0x0A, -128, -128, 0x0D, -128, -128);
        return _mm_cmpeq_epi8(_mm_shuffle_epi8(byLowBits, bytes), bytes);
    }
    [[gnu::target("ssse3,popcnt")]] static unsigned compact(__m128i bytes, const unsigned char*,
                                                            unsigned keep, char16_t* out) {
        const unsigned low = keep & 0xFF;
        const unsigned high = keep >> 8;
        const __m128i lowLanes =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kernels::kKeepMask.indices[low]));
        const __m128i highLanes =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kernels::kKeepMask.indices[high]));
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
#endif

}  // namespace

namespace kernels {

std::size_t decodeStrippedBaseline(const unsigned char* in, std::size_t size, char16_t* out) {
#if defined(__SSE2__)
    return decodeStrippedBlocks<Sse2Path>(in, size, out);
#else
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        decodeOne(in, i, size, out, o);
    }
    return o;
#endif
}

#if defined(SITE_PRESENCE_SSSE3_PATHS)
[[gnu::target("ssse3,popcnt")]] std::size_t decodeStrippedSsse3(const unsigned char* in,
                                                                std::size_t size, char16_t* out) {
    return decodeStrippedBlocks<Ssse3Path>(in, size, out);
}
#endif

}  // namespace kernels

std::u16string decodeCp936Stripped(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    // Every byte gives at most one character: one buffer of the byte count, cut to length after.
    std::u16string text(bytes.size(), u'\0');
#if defined(SITE_PRESENCE_SSSE3_PATHS)
    const std::size_t length = kernels::hasSsse3()
                                   ? kernels::decodeStrippedSsse3(in, bytes.size(), text.data())
                                   : kernels::decodeStrippedBaseline(in, bytes.size(), text.data());
#else
    const std::size_t length = kernels::decodeStrippedBaseline(in, bytes.size(), text.data());
#endif
    text.resize(length);
    return text;
}

}  // namespace engine
