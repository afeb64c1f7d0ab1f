// What the SSE2 and SSSE3 kernel sets share: the block loop of the one-pass decoder, which each
// set gives its own way of finding and packing the kept ASCII bytes, and the test for blanks
// among eight characters.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>

#include "engine/cp936_table.h"
#include "engine/kernels/scalar.h"

namespace engine::kernels::sse2 {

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
            scalar::decodeHighByteStripped(in, i, size, out, o);
        }
    }
    return scalar::decodeStrippedFrom(in, size, i, out, o);
}

// All 16-bit lanes equal to one of the five characters.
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

}  // namespace engine::kernels::sse2
