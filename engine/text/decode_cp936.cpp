// Page decoding with Windows code page 936, one character at a time: the plain statement of the
// rules that the one-pass kernels are checked against.
#include <string>
#include <string_view>

#include "engine/text/cp936_high_byte.h"
#include "engine/text/page_text.h"

namespace engine {

std::u16string decodeCp936(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::u16string text;
    text.reserve(size);  // every byte gives at most one character
    std::size_t i = 0;
    while (i < size) {
        if (in[i] < 0x80) {
            text += static_cast<char16_t>(in[i]);
            ++i;
        } else {
            const cp936::HighByteCharacter decoded = cp936::decodeHighByte(in, i, size);
            text += decoded.character;
            i += decoded.length;
        }
    }
    return text;
}

}  // namespace engine
