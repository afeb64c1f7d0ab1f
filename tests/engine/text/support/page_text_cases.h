// Bodies with what code page 936 decoding makes of them and the page text that blank stripping
// then leaves: the byte rules, and the texts that the query markers are written against. Code
// points of the pairs are ICU's "windows-936-2000" (the pair table's source). Pages sent in UTF-8
// are decoded by the same rules as code page 936 ones.
#pragma once

#include <string_view>

namespace page_text_cases {

using namespace std::string_view_literals;

struct PageTextCase {
    const char* name;
    std::string_view bytes;
    std::u16string_view decoded;
    std::u16string_view pageText;
};

inline constexpr PageTextCase kCases[] = {
    {"Empty", ""sv, u"", u""},
    {"AsciiAsItself", "Az09<>?~"sv, u"Az09<>?~", u"Az09<>?~"},
    {"ZeroAndDelAreOrdinary",
     "A\x00"
     "B\x7F"sv,
     u"A\u0000B\u007F"sv, u"A\u0000B\u007F"sv},
    {"ZeroByteStays", "A\x00 B"sv, u"A\u0000 B"sv, u"A\u0000B"sv},
    {"QuestionMarkOfTheBody", "a ? b"sv, u"a ? b", u"a?b"},
    {"Blanks", "\x41\x20\x42\x0D\x0A\x09\x43"sv, u"A B\r\n\tC", u"ABC"},
    {"ErrorPageWords", "<h1>Not Found</h1>"sv, u"<h1>Not Found</h1>", u"<h1>NotFound</h1>"},
    {"FontTag", "<font color=red>\r\n\t1,234 </font>"sv, u"<font color=red>\r\n\t1,234 </font>",
     u"<fontcolor=red>1,234</font>"},
    // The lone bytes.
    {"Byte80IsEuro", "\x80"sv, u"\u20AC", u"\u20AC"},
    {"ByteFFIsPrivateUse", "\xFF"sv, u"\uF8F5", u""},
    {"LoneFF", "\x41\xFF\x42"sv, u"A\uF8F5B", u"AB"},
    {"Byte80StartsNoPair", "\x80\x41\x80\xA1"sv, u"\u20ACA\u20AC?", u"\u20ACA\u20AC?"},
    {"EuroStartsNoPair", "\x80\xA1\xA1"sv, u"\u20AC\u3000", u"\u20AC\u3000"},
    {"ByteFFStartsNoPair", "\xFF\x41\xFF\xA1"sv, u"\uF8F5A\uF8F5?", u"A?"},
    // Pairs.
    {"PageMarker", "\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3"sv, u"\u76F8\u5173\u7F51\u9875",
     u"\u76F8\u5173\u7F51\u9875"},
    {"LowestPair", "\x81\x40"sv, u"\u4E02", u"\u4E02"},
    {"TrailBelowDel", "\x81\x7E"sv, u"\u4E8A", u"\u4E8A"},
    {"TrailAboveDel", "\x81\x80"sv, u"\u4E90", u"\u4E90"},
    {"HighestPair", "\xFE\xFE"sv, u"\uE4C5", u"\uE4C5"},
    {"UserDefinedAreaAAA1", "\xAA\xA1"sv, u"\uE000", u"\uE000"},
    {"UserDefinedAreaA140", "\xA1\x40"sv, u"\uE4C6", u"\uE4C6"},
    {"UserDefinedAreaFE50", "\xFE\x50"sv, u"\uE815", u"\uE815"},
    {"EmDashA1AA", "\xA1\xAA"sv, u"\u2014", u"\u2014"},
    {"IdeographicSpaceStays", "A\xA1\xA1 B"sv, u"A\u3000 B", u"A\u3000B"},
    // A lead byte that cannot pair is "?", and the byte after it is decoded afresh.
    {"LeadAtTheEnd", "A \x81"sv, u"A ?", u"A?"},
    {"LoneLead", "\xFE"sv, u"?", u"?"},
    {"LeadBeforeTrailMinusOne", "\x81\x3F"sv, u"??", u"??"},
    {"LeadBeforeDel", "\x81\x7F"sv, u"?\u007F", u"?\u007F"},
    {"LeadBeforeFF", "\x81\xFF"sv, u"?\uF8F5", u"?"},
    {"LeadBeforeFFBetweenLetters", "\x41\xB1\xFF\x42"sv, u"A?\uF8F5B", u"A?B"},
    {"LeadBeforeZero", "\x81\x00\x41"sv, u"?\u0000A"sv, u"?\u0000A"sv},
    {"LeadBeforeSpace", "\xB1 <"sv, u"? <", u"?<"},
    // Here the byte after the lead is itself a lead that pairs with the byte after it.
    {"LeadBeforeTagThenPair", "\xA6<\xCF\xE0"sv, u"?<\u76F8", u"?<\u76F8"},
    {"LeadPairsWithLead", "\x81\x81\x40"sv, u"\u4E96@", u"\u4E96@"},
    // UTF-8: a character of three bytes gives the pair of its first two, and the third byte
    // starts the next character.
    {"Utf8BoldCount", "\xE7\xBA\xA6<b>123</b>\xE6\x9D\xA1"sv, u"\u7EFE?<b>123</b>\u93C9?",
     u"\u7EFE?<b>123</b>\u93C9?"},
    {"Utf8BoldCountWithSpace", "\xE7\xBA\xA6 <b>123</b> \xE6\x9D\xA1"sv,
     u"\u7EFE? <b>123</b> \u93C9?", u"\u7EFE?<b>123</b>\u93C9?"},
    // The A1 of U+6761 pairs with the first byte of the next UTF-8 character.
    {"Utf8BoldCountThenText", "</b>\xE6\x9D\xA1\xE7\xBB\x93"sv, u"</b>\u93C9\uFF04\u7CA8",
     u"</b>\u93C9\uFF04\u7CA8"},
    {"Utf8StrongCount", "\xE5\x85\xB1 <strong>5"sv, u"\u934F? <strong>5", u"\u934F?<strong>5"},
    // Long enough for whole blocks of the kernels.
    {"EightPairsThenAsciiTrail",
     "\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3\x81\x40 x"sv,
     u"\u76F8\u5173\u7F51\u9875\u76F8\u5173\u7F51\u9875\u4E02 x",
     u"\u76F8\u5173\u7F51\u9875\u76F8\u5173\u7F51\u9875\u4E02x"},
    {"SixteenAsciiWithBlanksThenPair", "<td class=\"f\">\r\n\xCF\xE0"sv,
     u"<td class=\"f\">\r\n\u76F8", u"<tdclass=\"f\">\u76F8"},
};

}  // namespace page_text_cases
