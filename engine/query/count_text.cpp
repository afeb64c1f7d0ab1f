// Counts and lines as a reader sees them: tags out, character references read.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/query/count_text.h"
#include "engine/text/blanks.h"

namespace engine {

namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

struct NamedReference {
    std::u16string_view name;  // without "&" and ";"
    char16_t character;
};
// The named references a count line has been seen to hold, and the ones of markup's own
// characters.
constexpr std::array<NamedReference, 6> kNamedReferences{{
    {u"nbsp", u'\u00A0'},
    {u"amp", u'&'},
    {u"quot", u'"'},
    {u"apos", u'\''},
    {u"lt", u'<'},
    {u"gt", u'>'},
}};

// Page text holds no blanks, and a no-break space is shown as little as a space.
bool isBlank(char32_t c) {
    return (c < 0x10000 && blankBit(static_cast<char16_t>(c)) != 0) || c == 0xA0;
}

void append(std::u16string& text, char32_t c) {
    if (c < 0x10000) {
        text += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        text += static_cast<char16_t>(0xD800 + (c >> 10));
        text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

int digitValue(char16_t c, int base) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (base == 16 && c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (base == 16 && c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// The character of a numeric reference whose text after "&#" begins `rest` ("44;", "x2C;"),
// with the length it takes up; none unless it ends with ";" and names a character.
std::optional<std::pair<char32_t, std::size_t>> numericReference(std::u16string_view rest) {
    const int base = !rest.empty() && (rest[0] == u'x' || rest[0] == u'X') ? 16 : 10;
    std::size_t at = base == 16 ? 1 : 0;
    const std::size_t first = at;
    std::uint32_t value = 0;
    for (; at < rest.size() && digitValue(rest[at], base) >= 0; ++at) {
        value = value * static_cast<std::uint32_t>(base) +
                static_cast<std::uint32_t>(digitValue(rest[at], base));
        if (value > 0x10FFFF) {
            return std::nullopt;
        }
    }
    if (at == first || at >= rest.size() || rest[at] != u';' || value == 0 ||
        (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair{static_cast<char32_t>(value), at + 1};
}

// `text` with its references read and the blanks they give dropped; a "&" that begins no
// reference stays as it is.
std::u16string withReferencesRead(std::u16string_view text) {
    std::u16string read;
    read.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != u'&') {
            read += text[at++];
            continue;
        }
        const std::u16string_view rest = text.substr(at + 1);
        std::optional<std::pair<char32_t, std::size_t>> reference;
        if (rest.starts_with(u'#')) {
            if (auto numeric = numericReference(rest.substr(1))) {
                reference = std::pair{numeric->first, numeric->second + 1};
            }
        } else {
            for (const NamedReference& named : kNamedReferences) {
                if (rest.starts_with(named.name) &&
                    rest.substr(named.name.size()).starts_with(u';')) {
                    reference = std::pair{char32_t{named.character}, named.name.size() + 1};
                    break;
                }
            }
        }
        if (!reference) {
            read += text[at++];
            continue;
        }
        if (!isBlank(reference->first)) {
            append(read, reference->first);
        }
        at += 1 + reference->second;
    }
    return read;
}

bool isBracket(char16_t c) {
    return c == u'<' || c == u'>';
}

// A piece without its tags, and whether a bracket stood outside them: a "<" whose tag the piece
// ends inside (what follows it is dropped) or a ">" that closes no tag of the piece.
struct Untagged {
    std::u16string text;
    bool bracketLeft = false;
};

Untagged withoutTags(std::u16string_view piece) {
    Untagged untagged;
    untagged.text.reserve(piece.size());
    for (std::size_t at = 0; at < piece.size(); ++at) {
        if (piece[at] == u'<') {
            const std::size_t close = piece.find(u'>', at);
            if (close == kNotFound) {
                untagged.bracketLeft = true;
                break;
            }
            at = close;
        } else if (piece[at] == u'>') {
            untagged.bracketLeft = true;
        } else {
            untagged.text += piece[at];
        }
    }
    return untagged;
}

}  // namespace

std::optional<std::u16string> countIn(std::u16string_view piece) {
    const Untagged untagged = withoutTags(piece);
    if (untagged.bracketLeft) {
        return std::nullopt;  // the cut began or ended inside a tag
    }
    std::u16string count = withReferencesRead(untagged.text);
    if (std::any_of(count.begin(), count.end(), isBracket) ||
        std::none_of(count.begin(), count.end(),
                     [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    return count;
}

std::u16string plainLine(std::u16string_view piece) {
    // A ">" before any "<" ends a tag that began before the piece: what stands before it is
    // inside that tag.
    const std::size_t firstClose = piece.find(u'>');
    if (firstClose != kNotFound && firstClose < piece.find(u'<')) {
        piece.remove_prefix(firstClose + 1);
    }
    std::u16string line = withReferencesRead(withoutTags(piece).text);
    std::erase_if(line, isBracket);
    return line;
}

std::u16string excerptOf(std::u16string_view piece, std::size_t limit) {
    std::u16string line = plainLine(piece);
    if (line.size() <= limit) {
        return line;
    }
    std::size_t keep = limit;
    // Never half of a surrogate pair.
    if (keep > 0 && line[keep - 1] >= 0xD800 && line[keep - 1] <= 0xDBFF) {
        --keep;
    }
    line.resize(keep);
    line += u'…';
    return line;
}

}  // namespace engine
