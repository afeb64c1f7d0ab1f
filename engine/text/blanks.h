// The characters blank stripping removes: U+0020, U+000D, U+000A, U+0009 and U+F8F5, the
// character a lone byte 0xFF decodes to. Shared by the stripper and the one-pass decoder.
#pragma once

#include <cstdint>

namespace engine {

// Bits 0x09 tab, 0x0A line feed, 0x0D carriage return and 0x20 space.
inline constexpr std::uint64_t kAsciiBlankBits =
    (1ULL << 0x09) | (1ULL << 0x0A) | (1ULL << 0x0D) | (1ULL << 0x20);

// U+F8F5 goes with the blanks so that no byte 0xFF of a body leaves a trace in the page text.
inline constexpr char16_t kByteFFCharacter = u'\uF8F5';

// 1 when `c` is one of the four ASCII blanks, else 0; branch-free.
inline constexpr unsigned asciiBlankBit(unsigned c) {
    return static_cast<unsigned>((kAsciiBlankBits >> (c & 63)) & (c < 64 ? 1 : 0));
}

// 1 when `c` is one of the five characters, else 0.
inline constexpr unsigned blankBit(char16_t c) {
    return asciiBlankBit(c) | (c == kByteFFCharacter ? 1u : 0u);
}

}  // namespace engine
