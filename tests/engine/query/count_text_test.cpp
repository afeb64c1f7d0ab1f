// Counts and lines as a reader sees them: each piece as a cut takes it out of page text (blanks
// already stripped), the count it states or why none, and the plain line it reads as.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/query/count_text.h"

namespace {

struct PieceCase {
    const char* name;
    std::u16string piece;
    std::optional<std::u16string> count;  // none: the piece states no count
    std::u16string line;
    friend void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }
};

const PieceCase kPieces[] = {
    // What the period's markers cut stays as it was.
    {"bare_count", u"7,101", u"7,101", u"7,101"},
    {"count_with_its_word", u"约7,101", u"约7,101", u"约7,101"},
    {"snapshot_line", u"12K2010-1-1", u"12K2010-1-1", u"12K2010-1-1"},
    // Markup around and inside the count.
    {"bold_with_a_style", u"<bstyle=\"color:#333\">2,848</b>", u"2,848", u"2,848"},
    {"nested_wrappers", u"<span><em>1</em>,<b>230</b></span>", u"1,230", u"1,230"},
    {"comment", u"<!--resultbarnum:-->5,310", u"5,310", u"5,310"},
    // References a count line holds; a no-break space goes as a blank goes.
    {"nbsp_around", u"&nbsp;1,234&nbsp;", u"1,234", u"1,234"},
    {"decimal_comma", u"1&#44;234", u"1,234", u"1,234"},
    {"hex_comma", u"1&#x2C;234&#X2c;567", u"1,234,567", u"1,234,567"},
    {"numeric_no_break_space", u"1&#160;234", u"1234", u"1234"},
    {"ampersand", u"1&amp;2", u"1&2", u"1&2"},
    {"not_a_reference", u"1&copy;&#;&#x;&#12", u"1&copy;&#;&#x;&#12", u"1&copy;&#;&#x;&#12"},
    {"beyond_unicode", u"&#1114112;1", u"&#1114112;1", u"&#1114112;1"},
    {"surrogate_reference", u"&#xD800;1", u"&#xD800;1", u"&#xD800;1"},
    {"astral_reference", u"&#x1F600;1",
     u"\U0001F600"
     u"1",
     u"\U0001F600"
     u"1"},
    // No digit: no count.
    {"empty", u"", std::nullopt, u""},
    {"words_only", u"很多", std::nullopt, u"很多"},
    {"markup_only", u"<b></b>", std::nullopt, u""},
    {"placeholder_of_a_script", u"%s", std::nullopt, u"%s"},
    {"digit_only_inside_a_tag", u"<bstyle=\"width:2px\">许多</b>", std::nullopt, u"许多"},
    {"fullwidth_digits", u"１２３", std::nullopt, u"１２３"},
    // A bracket left over: the cut began or ended inside a tag, or a reference gave one.
    {"cut_begins_inside_a_tag", u"style=\"color:#333\">2,848</b>", std::nullopt, u"2,848"},
    {"cut_ends_inside_a_tag", u"2,848<bstyle=\"color", std::nullopt, u"2,848"},
    {"closing_bracket_first", u"1>2", std::nullopt, u"2"},
    {"stray_closing_bracket_after_a_tag", u"<b>1</b>2>3", std::nullopt, u"123"},
    {"lone_opening_bracket", u"1<2", std::nullopt, u"1"},
    {"less_than_reference", u"&lt;5", std::nullopt, u"5"},
    {"tag_written_as_references", u"&lt;b&gt;7&lt;/b&gt;", std::nullopt, u"b7/b"},
};

class Pieces : public testing::TestWithParam<PieceCase> {};

TEST_P(Pieces, StateTheirCountAndReadAsTheirPlainLine) {
    const PieceCase& c = GetParam();
    EXPECT_EQ(engine::countIn(c.piece), c.count);
    const std::u16string line = engine::plainLine(c.piece);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.find_first_of(u"<>"), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cut, Pieces, testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Excerpt, IsThePlainLineCutOnACharacterBoundary) {
    EXPECT_EQ(engine::excerptOf(u"<b>%s</b>"), u"%s");
    EXPECT_EQ(engine::excerptOf(u"一二三四五", 5), u"一二三四五");
    EXPECT_EQ(engine::excerptOf(u"<i>一二三四五六</i>", 5), u"一二三四五…");
    // The fourth character is a pair of code units: three characters and no half of it.
    EXPECT_EQ(engine::excerptOf(u"abc\U0001F600def", 4), u"abc…");
    EXPECT_EQ(engine::excerptOf(u"abc\U0001F600def", 5), u"abc\U0001F600…");
    EXPECT_EQ(engine::excerptOf(std::u16string(100, u'x')).size(), engine::kExcerptLength + 1);
}

}  // namespace
