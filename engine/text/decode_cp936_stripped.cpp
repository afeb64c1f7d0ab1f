// Code page 936 decoding and blank stripping in one pass over the bytes.
#include <string>
#include <string_view>

#include "engine/text/page_text.h"
#include "engine/text/page_text_kernels.h"

namespace engine {

std::u16string decodeCp936Stripped(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    // Every byte gives at most one character: one buffer of the byte count, cut to length after.
    std::u16string text(bytes.size(), u'\0');
    text.resize(kernels::activeKernels().decodeStripped(in, bytes.size(), text.data()));
    return text;
}

}  // namespace engine
