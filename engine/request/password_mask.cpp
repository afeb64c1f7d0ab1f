#include "engine/request/password_mask.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The byte that "%XY" at `at` stands for, or -1 when none is written there.
int escapedByte(std::string_view text, std::size_t at) {
    if (at + 2 >= text.size() || text[at] != '%') {
        return -1;
    }
    const int high = hexValue(text[at + 1]);
    const int low = hexValue(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The end of the longest place from `at` on that spells `password`, or `at` when none does. A
// "%" may stand for itself or begin an escape, so each of the ways the text may be read so far is
// followed.
std::size_t spelledUntil(std::string_view text, std::size_t at, std::string_view password) {
    std::vector<std::size_t> ends{at};
    for (const char byte : password) {
        std::vector<std::size_t> next;
        for (const std::size_t end : ends) {
            if (end < text.size() && text[end] == byte) {
                next.push_back(end + 1);
            }
            if (escapedByte(text, end) == static_cast<unsigned char>(byte)) {
                next.push_back(end + 3);
            }
        }
        if (next.empty()) {
            return at;
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        ends = std::move(next);
    }
    return ends.back();
}

}  // namespace

std::string withoutPassword(std::string_view text, std::string_view password) {
    if (password.empty()) {
        return std::string(text);
    }
    // Neither "%" nor a hexadecimal digit, and none of the password's bytes: a mask that cannot
    // be read, alone or with its neighbours, as any part of the password.
    const std::string_view maskBytes = "*#~^|!";
    const std::size_t free = maskBytes.find_first_not_of(password);
    if (free == std::string_view::npos) {
        return {};
    }
    const std::string mask(3, maskBytes[free]);
    std::string masked;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = spelledUntil(text, at, password);
        if (end == at) {
            masked += text[at++];
        } else {
            masked += mask;
            at = end;
        }
    }
    return masked;
}

}  // namespace engine
