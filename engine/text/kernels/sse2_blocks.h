// What the SSE2 and SSSE3 kernel sets share: the block loop of the one-pass decoder, which each
// set gives its own way of finding the blanks, packing the kept bytes and counting bits, and the
// test for blanks among eight characters.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>

#include "engine/text/cp936_table.h"
#include "engine/text/kernels/scalar.h"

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

inline unsigned byteMask(__m128i lanes) {
    return static_cast<unsigned>(_mm_movemask_epi8(lanes));
}

// Markup with Chinese every few characters: a block whose high bytes are at most two pairs, each
// on its own between ASCII bytes (a run of exactly two high bytes, neither 0x80 nor 0xFF, is a
// lead byte 0x81..0xFE and a trail 0x81..0xFE); a high byte alone in the last place is the lead
// of a pair whose trail is the next block's first byte. Returns the pairs' lead bytes, or 0 when
// the block is not one of these.
inline unsigned isolatedPairLeads(__m128i bytes, unsigned high) {
    // Each run's first byte; the runs are pairs when the starts with the bytes after them cover
    // the high bytes exactly (the byte after a start in the last place is past the edge).
    const unsigned starts = high & ~(high << 1);
    if (((starts | (starts << 1)) & 0xFFFF) != high) {
        return 0;
    }
    const unsigned afterFirst = starts & (starts - 1);
    const __m128i loneBytes = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(-128)),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8(-1)));
    return (afterFirst & (afterFirst - 1)) == 0 && byteMask(loneBytes) == 0 ? starts : 0;
}

// Overwrites the lead byte at `place` that Path::compact packed to out, `keep` the bytes it kept,
// with its pair's character: it stands where the kept bytes before it end.
template <typename Path>
[[gnu::always_inline]] inline void writePair(const unsigned char* block, unsigned place,
                                             unsigned keep, char16_t* out) {
    const char16_t* const table = &cp936::kPairs[0][0];
    constexpr unsigned kFirst = cp936::kLeadFirst * cp936::kTrailSpan + cp936::kTrailFirst;
    const unsigned at = Path::count(keep & ((1u << place) - 1));
    out[at] = table[block[place] * unsigned{cp936::kTrailSpan} + block[place + 1] - kFirst];
}

// The same for the one or two pairs whose lead bytes `leads` has.
template <typename Path>
[[gnu::always_inline]] inline void writePairs(const unsigned char* block, unsigned leads,
                                              unsigned keep, char16_t* out) {
    const unsigned first = static_cast<unsigned>(std::countr_zero(leads));
    const unsigned rest = leads & (leads - 1);
    writePair<Path>(block, first, keep, out);
    // The second pair, or the first again when there is one only.
    writePair<Path>(block, rest != 0 ? static_cast<unsigned>(std::countr_zero(rest)) : first, keep,
                    out);
}

// Blocks of 16 bytes, each read from the start of a character. A block of ASCII only is packed by
// Path::compact without its blanks. So is a block that starts with ASCII and holds one or two
// pairs on their own, each pair as its lead byte, which is then overwritten by the pair's
// character. Of any other block that starts with ASCII, the ASCII bytes up to the first high byte
// are packed, and the block from that high byte on is read next. A block that starts with a high
// byte has its leading pairs looked up at once, and a character after them that is no such pair
// (a lone byte, or a lead byte whose trail is ASCII) is decoded on its own. Path::compact and
// the pair look-ups write up to 16 and 8 characters at q; the output lags the input, so that stays
// inside the buffer of `size` characters. The blocks of ASCII only, of pairs among ASCII and of
// eight pairs move on by 16 on a branch of their own, so that the next block's load does not wait
// for this one's masks.
template <typename Path>
[[gnu::always_inline]] inline std::size_t decodeStrippedBlocks(const unsigned char* in,
                                                               std::size_t size, char16_t* out) {
    const unsigned char* const end = in + size;
    // A whole block starts before `stop`.
    const unsigned char* const stop = size >= 16 ? end - 15 : in;
    const unsigned char* p = in;
    char16_t* q = out;
    while (p < stop) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned high = byteMask(bytes);
        if (high == 0) [[likely]] {
            q += Path::compact(bytes, p, ~byteMask(Path::blanks(bytes)) & 0xFFFF, q);
            p += 16;
            continue;
        }
        if ((high & 1) == 0) {
            const unsigned blanks = byteMask(Path::blanks(bytes));
            if (const unsigned leads = isolatedPairLeads(bytes, high); leads != 0) {
                const unsigned keep = (~(blanks | high) & 0xFFFF) | leads;
                if ((leads & 0x8000) == 0) [[likely]] {
                    const unsigned written = Path::compact(bytes, p, keep, q);
                    writePairs<Path>(p, leads, keep, q);
                    q += written;
                    p += 16;
                    continue;
                }
                // The last pair's trail is the next block's first byte: a high byte that may
                // follow a lead, or the pair is left to the steps below.
                if (p + 1 < stop && p[16] >= 0x80 && p[16] != 0xFF) {
                    const unsigned written = Path::compact(bytes, p, keep, q);
                    writePairs<Path>(p, leads, keep, q);
                    q += written;
                    p += 17;
                    continue;
                }
            }
            const unsigned ascii = static_cast<unsigned>(std::countr_zero(high));
            q += Path::compact(bytes, p, ~blanks & ((1u << ascii) - 1), q);
            p += ascii;
            if (p >= stop) {
                break;
            }
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            high = byteMask(bytes);
        }
        const unsigned pairs = leadingPairs(bytes, high);
        decodePairs(bytes, pairs, q);
        if (pairs == 8) [[likely]] {
            p += 16;
            q += 8;
            continue;
        }
        p += 2 * pairs;
        q += pairs;
        if (*p >= 0x80) {
            std::size_t read = 0;
            std::size_t written = 0;
            scalar::decodeHighByteStripped(p, read, static_cast<std::size_t>(end - p), q, written);
            p += read;
            q += written;
        }
    }
    return scalar::decodeStrippedFrom(in, size, static_cast<std::size_t>(p - in), out,
                                      static_cast<std::size_t>(q - out));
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
