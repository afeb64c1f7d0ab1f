// What a reader sees of a piece cut from page text: its tags taken out and the character
// references a count line holds read as the characters they stand for. For the query run's
// counts, its snapshot line and the excerpt a reason shows; and for their tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The count a piece states: the piece without its tags ("<" to the next ">"), with "&nbsp;",
// "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" and numeric references ("&#44;", "&#x2C;") read,
// and the blanks they give dropped as page text drops blanks. None when what is left holds no
// ASCII digit, or still holds a "<" or ">" (a tag cut short, a stray bracket, or one a
// reference gave): the piece is then no count that can be read.
std::optional<std::u16string> countIn(std::u16string_view piece);

// The piece as a line of plain text, never markup: without its tags, without the end of a tag
// that began before the piece or the start of one it cuts short, references read as countIn
// reads them, and no "<" or ">" left at all.
std::u16string plainLine(std::u16string_view piece);

// The first `limit` characters of plainLine(piece), ending on a character boundary, with "…"
// after them when the line goes on: what a reason shows of a piece that held no count.
inline constexpr std::size_t kExcerptLength = 24;
std::u16string excerptOf(std::u16string_view piece, std::size_t limit = kExcerptLength);

}  // namespace engine
