// How a URL's text becomes the bytes of a request line, the way a browser sends it, and how the
// domain text goes into a query URL as data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Percent-encodes the blank and every byte of 0x80 and above (so a non-ASCII character goes as
// its UTF-8 bytes, "%E4%B8%AD"), with upper-case hex digits. Every other printable ASCII
// character, "%" included, stays as it is, so "site%3A" is sent as written.
// No URL for text that holds a control character (below 0x20, or 0x7F): such a URL is never sent,
// nor handed to a browser.
std::optional<std::string> encodeUrlForRequest(std::string_view utf8);

// `text` as data in a URL's query: its UTF-8 bytes, where letters, digits and -._~!$'()*,;=:@/
// stay as they are and every other byte is percent-encoded with upper-case hex digits (the blank,
// "#%&+<>?[\]^`{|}", the double quote and every byte of 0x80 and above), so that no character of
// the text can end the query, start a parameter or an escape. A control character is left as it
// is, for encodeUrlForRequest to refuse.
std::string encodeQueryData(std::u16string_view text);

}  // namespace engine
