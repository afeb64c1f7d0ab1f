// The one-character steps of the kernels: the scalar set runs them over the whole input, the
// block sets over what is left after their last whole block.
//
// The five characters stripping removes come from bytes that are easy to see before decoding:
// U+0020, U+000D, U+000A and U+0009 only from those ASCII bytes (a pair's trail byte is 0x40 or
// more, and no pair decodes to them), and U+F8F5 only from a lone byte 0xFF (0xFF never starts
// a pair nor ends one; after a lead byte it gives "?" for the lead and is decoded afresh). So
// every byte's character is written, and the write position moves on unless the byte was one
// of those.
#pragma once

#include <cstddef>

#include "engine/text/blanks.h"
#include "engine/text/cp936_high_byte.h"

namespace engine::kernels::scalar {

// The character at in[i], a high byte: a pair, or a lone byte (0x80, 0xFF, or a lead byte
// before a byte that cannot follow it or at the end). Of these only the lone 0xFF is a blank.
inline void decodeHighByteStripped(const unsigned char* in, std::size_t& i, std::size_t size,
                                   char16_t* out, std::size_t& o) {
    const cp936::HighByteCharacter decoded = cp936::decodeHighByte(in, i, size);
    out[o] = decoded.character;
    o += 1 - blankBit(decoded.character);
    i += decoded.length;
}

// The characters from in[i] to the end, written from out[o] on without the blanks; returns the
// write position after the last.
inline std::size_t decodeStrippedFrom(const unsigned char* in, std::size_t size, std::size_t i,
                                      char16_t* out, std::size_t o) {
    while (i < size) {
        const unsigned byte = in[i];
        if (byte < 0x80) {
            out[o] = static_cast<char16_t>(byte);
            o += 1 - asciiBlankBit(byte);
            ++i;
        } else {
            decodeHighByteStripped(in, i, size, out, o);
        }
    }
    return o;
}

// Strips data[i, size) down to data[kept, ...): every character is written to the keep
// position, which moves on only when the character stays. The keep position never passes the
// read position. Returns the length kept.
inline std::size_t stripFrom(char16_t* data, std::size_t size, std::size_t i, std::size_t kept) {
    for (; i < size; ++i) {
        const char16_t c = data[i];
        data[kept] = c;
        kept += 1 - blankBit(c);
    }
    return kept;
}

}  // namespace engine::kernels::scalar
