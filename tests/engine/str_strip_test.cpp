// Blank stripping: exactly five characters go, everything else stays.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace {

using namespace std::string_view_literals;

struct StripCase {
    const char* name;
    std::u16string_view text;
    std::u16string_view stripped;
};

class Strip : public testing::TestWithParam<StripCase> {};

TEST_P(Strip, RemovesTheFiveBlanksOnly) {
    std::u16string s(GetParam().text);
    std::u16string& result = engine::strStrip(s);
    EXPECT_EQ(&result, &s) << "strips the caller's variable in place";
    EXPECT_EQ(s, GetParam().stripped);
}

const StripCase kStripCases[] = {
    {"Empty", u"", u""},
    {"NothingToRemove", u"<fontcolor=red>", u"<fontcolor=red>"},
    {"Space", u"a b", u"ab"},
    {"CarriageReturn", u"a\rb", u"ab"},
    {"LineFeed", u"a\nb", u"ab"},
    {"Tab", u"a\tb", u"ab"},
    {"ByteFFCharacter", u"a\uF8F5b", u"ab"},
    {"OnlyBlanks", u" \r\n\t\uF8F5  \r\n", u""},
    {"BlanksAtBothEnds", u"\r\n\t 12 345\uF8F5\r\n", u"12345"},
    {"MarkupLine", u"<font color=red>\r\n\t1,234 </font>", u"<fontcolor=red>1,234</font>"},
    {"IdeographicSpaceStays", u"a\u3000b", u"a\u3000b"},
    {"NoBreakSpaceStays", u"a\u00A0b", u"a\u00A0b"},
    {"VerticalTabAndFormFeedStay", u"a\vb\fc", u"a\vb\fc"},
    {"ZeroStays", u"a\u0000 b"sv, u"a\u0000b"sv},
    {"NeighboursOfTheBlanksStay", u"\u0008\u000B\u000E\u001F\u0021\uF8F4\uF8F6\u0109\u0120",
     u"\u0008\u000B\u000E\u001F\u0021\uF8F4\uF8F6\u0109\u0120"},
    {"QuestionMarkStays", u"? ?", u"??"},
};

INSTANTIATE_TEST_SUITE_P(Blanks, Strip, testing::ValuesIn(kStripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stripping works on blocks of characters; a blank at any offset of a text of any length, and
// runs of blanks across block edges, must go all the same.
TEST(StripBlocks, BlanksAtEveryOffset) {
    const std::u16string_view blanks = u" \r\n\t\uF8F5";
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t offset = 0; offset <= length; ++offset) {
            for (std::size_t run = 1; run <= 10; ++run) {
                std::u16string text;
                std::u16string expected;
                for (std::size_t k = 0; k < length; ++k) {
                    if (k == offset) {
                        for (std::size_t b = 0; b < run; ++b) {
                            text += blanks[(k + b) % blanks.size()];
                        }
                    }
                    const char16_t c =
                        k % 3 == 0 ? u'\u76F8' : static_cast<char16_t>(u'a' + k % 26);
                    text += c;
                    expected += c;
                }
                if (offset == length) {
                    text.append(run, u' ');
                }
                ASSERT_EQ(engine::strStrip(text), expected)
                    << "length " << length << ", offset " << offset << ", run " << run;
            }
        }
    }
}

}  // namespace
