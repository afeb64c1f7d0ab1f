// UTF-16 text to UTF-8 bytes, for URLs built from the domain text.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Each character as its UTF-8 bytes; a surrogate pair as the one character it stands for, and a
// lone surrogate as U+FFFD, so every result is well-formed UTF-8.
std::string toUtf8(std::u16string_view text);

}  // namespace engine
