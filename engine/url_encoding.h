// How a URL's text becomes the bytes of a request line, the way a browser sends it.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Percent-encodes the blank and every byte of 0x80 and above (so a non-ASCII character goes as
// its UTF-8 bytes, "%E4%B8%AD"), with upper-case hex digits. Every other printable ASCII
// character, "%" included, stays as it is, so "site%3A" is sent as written.
// Throws FetchError for a control character (below 0x20, or 0x7F): such a URL is never sent.
std::string encodeUrlForRequest(std::string_view utf8);

}  // namespace engine
