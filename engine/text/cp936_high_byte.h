// One step of code page 936 decoding for a character that starts with a byte 0x80..0xFF: the
// one place that tells a pair from a lone byte, for the plain decoder and every kernel.
#pragma once

#include <cstddef>

#include "engine/text/cp936_table.h"

namespace engine::cp936 {

inline bool isTrailByte(unsigned byte) {
    return byte >= 0x40 && byte != 0x7F && byte != 0xFF;
}

struct HighByteCharacter {
    char16_t character;
    std::size_t length;  // bytes taken: 1 or 2
};

// The character that starts with in[i], a byte 0x80..0xFF. Only a lone 0xFF gives U+F8F5: it
// never starts a pair, and no pair of the table has that character.
inline HighByteCharacter decodeHighByte(const unsigned char* in, std::size_t i, std::size_t size) {
    const unsigned lead = in[i];
    const unsigned next = i + 1 < size ? in[i + 1] : 0;
    // The common case first: a lead byte 0x81..0xFE with a trail byte.
    if (lead - kLeadFirst < unsigned{kLeadCount} && isTrailByte(next)) {
        return {kPairs[lead - kLeadFirst][next - kTrailFirst], 2};
    }
    // 0x80 and 0xFF stand alone. A lead byte before a byte that cannot follow it, or at the
    // very end, is "?", and the next byte (if any) is left for the next character.
    return {lead == 0x80 ? u'\u20AC' : lead == 0xFF ? u'\uF8F5' : u'?', 1};
}

}  // namespace engine::cp936
