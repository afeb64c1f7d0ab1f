// Blank stripping of page text, one character at a time: the plain statement of the rule that
// the kernels are checked against.
#include <string>

#include "engine/text/blanks.h"
#include "engine/text/page_text.h"

namespace engine {

std::u16string& stripBlanks(std::u16string& s) {
    std::erase_if(s, [](char16_t c) { return blankBit(c) != 0; });
    return s;
}

}  // namespace engine
