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

}  // namespace
