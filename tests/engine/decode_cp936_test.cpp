// Code page 936 decoding: the byte rules and the page texts that the query markers are written
// against.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace {

using namespace std::string_view_literals;

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
};

class DecodeRule : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRule, GivesTheText) {
    EXPECT_EQ(engine::decodeCp936(GetParam().bytes), GetParam().text);
}

// Code points of the pairs are ICU's "windows-936-2000" (the pair table's source).
const DecodeCase kDecodeCases[] = {
    {"Empty", ""sv, u""},
    {"AsciiAsItself", "Az09<>?~"sv, u"Az09<>?~"},
    {"ZeroAndDelAreOrdinary",
     "A\x00"
     "B\x7F"sv,
     u"A\u0000B\u007F"sv},
    {"Byte80IsEuro", "\x80"sv, u"\u20AC"},
    {"ByteFFIsPrivateUse", "\xFF"sv, u"\uF8F5"},
    {"Byte80StartsNoPair", "\x80\x41\x80\xA1"sv, u"\u20ACA\u20AC?"},
    {"ByteFFStartsNoPair", "\xFF\x41\xFF\xA1"sv, u"\uF8F5A\uF8F5?"},
    {"PairsOfAPageMarker", "\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3"sv, u"\u76F8\u5173\u7F51\u9875"},
    {"LowestPair", "\x81\x40"sv, u"\u4E02"},
    {"TrailBelowDel", "\x81\x7E"sv, u"\u4E8A"},
    {"TrailAboveDel", "\x81\x80"sv, u"\u4E90"},
    {"HighestPair", "\xFE\xFE"sv, u"\uE4C5"},
    {"UserDefinedAreaAAA1", "\xAA\xA1"sv, u"\uE000"},
    {"UserDefinedAreaA140", "\xA1\x40"sv, u"\uE4C6"},
    {"UserDefinedAreaFE50", "\xFE\x50"sv, u"\uE815"},
    {"EmDashA1AA", "\xA1\xAA"sv, u"\u2014"},
    {"IdeographicSpace", "\xA1\xA1"sv, u"\u3000"},
    {"LeadAtTheEnd", "A\x81"sv, u"A?"},
    {"LoneLead", "\xFE"sv, u"?"},
    {"LeadBeforeTrailMinusOne", "\x81\x3F"sv, u"??"},
    {"LeadBeforeDel", "\x81\x7F"sv, u"?\u007F"},
    {"LeadBeforeFF", "\x81\xFF"sv, u"?\uF8F5"},
    {"LeadBeforeZero", "\x81\x00\x41"sv, u"?\u0000A"sv},
    {"LeadBeforeSpace", "\xB1 <"sv, u"? <"},
    // The byte after a lead that cannot pair is decoded afresh: here it is itself a lead
    // that pairs with the byte after it.
    {"LeadBeforeTagThenPair", "\xA6<\xCF\xE0"sv, u"?<\u76F8"},
    {"LeadPairsWithLead", "\x81\x81\x40"sv, u"\u4E96@"},
    {"QuestionMarkOfTheBody", "a?b"sv, u"a?b"},
};

INSTANTIATE_TEST_SUITE_P(Cp936, DecodeRule, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages sent in UTF-8 are decoded by the same rules; the query markers are written against the
// text this gives, after blank stripping.
struct PageTextCase {
    const char* name;
    std::string_view bytes;
    std::u16string_view pageText;
};

class PageText : public testing::TestWithParam<PageTextCase> {};

TEST_P(PageText, DecodesAndStripsToTheText) {
    std::u16string text = engine::decodeCp936(GetParam().bytes);
    EXPECT_EQ(engine::strStrip(text), GetParam().pageText);
}

const PageTextCase kPageTextCases[] = {
    // U+7EA6, bold tag, digits, closing tag, U+6761: the last byte A1 is a lead at the end.
    {"Utf8BoldCount", "\xE7\xBA\xA6<b>123</b>\xE6\x9D\xA1"sv, u"\u7EFE?<b>123</b>\u93C9?"},
    {"Utf8BoldCountWithSpaces", "\xE7\xBA\xA6 <b>123</b> \xE6\x9D\xA1"sv,
     u"\u7EFE?<b>123</b>\u93C9?"},
    // The A1 of U+6761 pairs with the first byte of the next UTF-8 character.
    {"Utf8BoldCountThenText", "</b>\xE6\x9D\xA1\xE7\xBB\x93"sv, u"</b>\u93C9\uFF04\u7CA8"},
    {"Utf8StrongCount", "\xE5\x85\xB1 <strong>5"sv, u"\u934F?<strong>5"},
    {"Blanks", "\x41\x20\x42\x0D\x0A\x09\x43"sv, u"ABC"},
    {"LoneFF", "\x41\xFF\x42"sv, u"AB"},
    {"LeadBeforeFF", "\x41\xB1\xFF\x42"sv, u"A?B"},
    {"ZeroByteStays", "A\x00 B"sv, u"A\u0000B"sv},
    {"IdeographicSpaceStays", "A\xA1\xA1 B"sv, u"A\u3000B"},
    {"ErrorPageWords", "<h1>Not Found</h1>"sv, u"<h1>NotFound</h1>"},
};

INSTANTIATE_TEST_SUITE_P(Cp936, PageText, testing::ValuesIn(kPageTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
