#include "engine/url_encoding.h"

#include "engine/engine.h"

namespace engine {

std::string encodeUrlForRequest(std::string_view utf8) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            throw FetchError("URL holds a control character (code " + std::to_string(byte) +
                             "); it is not sent");
        }
        if (byte == ' ' || byte >= 0x80) {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace engine
