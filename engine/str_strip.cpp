// Blank stripping of page text.
#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace engine {
namespace {

// Bits 0x09 tab, 0x0A line feed, 0x0D carriage return and 0x20 space.
constexpr std::uint64_t kLowBlanks =
    (1ULL << 0x09) | (1ULL << 0x0A) | (1ULL << 0x0D) | (1ULL << 0x20);

// U+F8F5 is what a lone byte 0xFF decodes to; it goes with the blanks so that no such byte
// leaves a trace in the page text.
constexpr char16_t kByteFFCharacter = u'\uF8F5';

inline bool isBlank(char16_t c) {
    return (c < 64 && ((kLowBlanks >> c) & 1) != 0) || c == kByteFFCharacter;
}

}  // namespace

std::u16string& strStrip(std::u16string& s) {
    // One pass: every character is written to the keep position, which moves on only when the
    // character stays. No branch depends on the text.
    char16_t* const data = s.data();
    const std::size_t size = s.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = data[i];
        data[kept] = c;
        kept += isBlank(c) ? 0 : 1;
    }
    s.resize(kept);
    return s;
}

}  // namespace engine
