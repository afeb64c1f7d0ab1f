#include "engine/request/url_encoding.h"

#include <cstring>

#include "engine/request/utf8.h"

namespace engine {

namespace {

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

void appendPercentEncoded(std::string& out, unsigned char byte) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// What a query holds as data: the unreserved characters and the sub-delimiters that separate
// nothing inside a query value, with ":", "@" and "/".
bool standsAsQueryData(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    return byte != '\0' && std::strchr("-._~!$'()*,;=:@/", byte) != nullptr;
}

}  // namespace

std::optional<std::string> encodeUrlForRequest(std::string_view utf8) {
    std::string encoded;
    encoded.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (isControl(byte)) {
            return std::nullopt;
        }
        if (byte == ' ' || byte >= 0x80) {
            appendPercentEncoded(encoded, byte);
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string encodeQueryData(std::u16string_view text) {
    const std::string utf8 = toUtf8(text);
    std::string encoded;
    encoded.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (standsAsQueryData(byte) || isControl(byte)) {
            encoded += c;
        } else {
            appendPercentEncoded(encoded, byte);
        }
    }
    return encoded;
}

}  // namespace engine
