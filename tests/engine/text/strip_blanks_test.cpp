// Blank stripping: exactly five characters go, everything else stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/text/page_text_kernels.h"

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
    std::u16string& result = engine::stripBlanks(s);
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

// Each kernel set's stripping on its own, the scalar one included, against the plain stripBlanks.
struct StripPath {
    const char* name;
    std::size_t (*strip)(char16_t* data, std::size_t size);
};

void PrintTo(const StripPath& path, std::ostream* os) {
    *os << path.name;
}

std::vector<StripPath> stripPaths() {
    std::vector<StripPath> paths;
    for (const engine::kernels::KernelSet* set : engine::kernels::supportedKernelSets()) {
        paths.push_back({set->name, set->strip});
    }
    return paths;
}

// The plain stripBlanks on a copy.
std::u16string plainStrip(std::u16string text) {
    return engine::stripBlanks(text);
}

class StripPaths : public testing::TestWithParam<StripPath> {
  protected:
    // In a heap block of exactly the text's size, so that AddressSanitizer catches a block
    // load or store past its end.
    static std::u16string strip(std::u16string_view text) {
        const auto data = std::make_unique<char16_t[]>(text.size());
        std::copy(text.begin(), text.end(), data.get());
        const std::size_t kept = GetParam().strip(data.get(), text.size());
        EXPECT_LE(kept, text.size());
        return std::u16string(data.get(), std::min(kept, text.size()));
    }
};

// Every pattern of blanks over two blocks of characters, starting at two offsets.
TEST_P(StripPaths, EveryBlankPatternOfTwoBlocks) {
    const std::u16string_view blanks = u" \r\n\t\uF8F5";
    const std::u16string_view others = u"a\u76F8\uF8F4\u0120\u3000\u0000b";
    for (const std::size_t offset : {0u, 3u}) {
        for (unsigned pattern = 0; pattern < 0x10000; ++pattern) {
            std::u16string text(offset, u'x');
            for (unsigned k = 0; k < 16; ++k) {
                text += (pattern >> k) & 1 ? blanks[k % blanks.size()] : others[k % others.size()];
            }
            text += u"tail";
            ASSERT_EQ(strip(text), plainStrip(text))
                << "pattern " << pattern << ", offset " << offset;
        }
    }
}

// The kernels strip blocks of characters; a blank at any offset of a text of any length, and
// runs of blanks across block edges, must go all the same.
TEST_P(StripPaths, BlanksAtEveryOffset) {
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
                ASSERT_EQ(strip(text), expected)
                    << "length " << length << ", offset " << offset << ", run " << run;
            }
        }
    }
}

TEST_P(StripPaths, RandomTexts) {
    const std::u16string_view alphabet = u" \r\n\t\uF8F5\uF8F4\uF8F6\u0009\u000B\u0020\u0120a?";
    std::mt19937 random(936);
    std::uniform_int_distribution<std::size_t> length(0, 100);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text(length(random), u'\0');
        for (char16_t& c : text) {
            c = alphabet[pick(random)];
        }
        ASSERT_EQ(strip(text), plainStrip(text)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, StripPaths, testing::ValuesIn(stripPaths()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
