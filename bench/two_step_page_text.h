// Page text in two fast steps, the yardstick of the one-pass decoder: code page 936 decoding that
// copies ASCII runs sixteen bytes at a time, then the best stripping kernel on the decoded text.
#pragma once

#include <string>
#include <string_view>

namespace bench {

std::u16string decodeThenStrip(std::string_view bytes);

}  // namespace bench
