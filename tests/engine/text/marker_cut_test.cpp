// The marker cut: its table of cases (a missing start marker gives the empty text) with the
// reason each empty piece is given, and the linear searcher checked against the reference cut's
// search of its own.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/text/marker_cut.h"
#include "tests/oracles/reference_cut.h"

namespace {

using engine::EmptyCut;

struct CutCase {
    const char* name;
    std::u16string_view content;
    std::u16string_view start;
    std::u16string_view end;
    std::u16string_view result;
    std::optional<engine::EmptyCut> why;  // why the piece is empty
};

class Cut : public testing::TestWithParam<CutCase> {};

TEST_P(Cut, GivesThePieceAndWhyItIsEmpty) {
    const CutCase& c = GetParam();
    const engine::MarkerCut cut = engine::cutBetweenMarkers(c.content, c.start, c.end);
    EXPECT_EQ(cut.text, c.result);
    EXPECT_EQ(cut.whyEmpty, c.why);
}

const CutCase kCutCases[] = {
    {"Plain", u"xxAB12CDyy", u"AB", u"CD", u"12", std::nullopt},
    {"FirstEndAfterStartWins", u"xxAB12CDyyCD", u"AB", u"CD", u"12", std::nullopt},
    {"FirstStartWins", u"AB1AB2CD", u"AB", u"CD", u"1AB2", std::nullopt},
    {"MarkersSideBySide", u"xxABCDyy", u"AB", u"CD", u"", EmptyCut::NothingBetweenMarkers},
    {"NoEndAfterStart", u"xxAB12", u"AB", u"CD", u"", EmptyCut::NoEndMarker},
    {"EndBeforeStartDoesNotCount", u"CDxxAB12", u"AB", u"CD", u"", EmptyCut::NoEndMarker},
    {"EndOverlappingStartDoesNotCount", u"xABCy", u"AB", u"BC", u"", EmptyCut::NoEndMarker},
    {"StartAtTheVeryEnd", u"xxAB", u"AB", u"CD", u"", EmptyCut::NoEndMarker},
    // A page without its start marker gives nothing, whatever the marker's length.
    {"MissingStartOfLengthTwo", u"wxyzCD", u"AB", u"CD", u"", EmptyCut::NoStartMarker},
    {"MissingStartOfLengthThree", u"aCDbbbCD", u"XYZ", u"CD", u"", EmptyCut::NoStartMarker},
    {"MissingStartLongerThanContent", u"ab", u"XYZ", u"CD", u"", EmptyCut::NoStartMarker},
    {"MissingStartOfLengthOne", u"wCDz", u"X", u"CD", u"", EmptyCut::NoStartMarker},
    {"LetterCaseMatters", u"xxab12CDyy", u"AB", u"CD", u"", EmptyCut::NoStartMarker},
    {"EmptyStartCutsFromTheFirstCharacter", u"12CD34", u"", u"CD", u"12", std::nullopt},
    {"EmptyStartAndEndAtTheFirstCharacter", u"CD34", u"", u"CD", u"", EmptyCut::NothingBetweenMarkers},
    {"EmptyEnd", u"xxAB12CDyy", u"AB", u"", u"", EmptyCut::NothingBetweenMarkers},
    {"EmptyContent", u"", u"AB", u"CD", u"", EmptyCut::NoContent},
    {"EmptyContentAndStart", u"", u"", u"CD", u"", EmptyCut::NoContent},
    {"StartIsTheWholeContent", u"AB", u"AB", u"CD", u"", EmptyCut::NoEndMarker},
    // Markers as the query runs use them, on page text.
    {"ChineseMarkers", u"<p>\u76F8\u5173\u7F51\u9875123,456\u7BC7</p>", u"\u76F8\u5173\u7F51\u9875",
     u"\u7BC7", u"123,456", std::nullopt},
    {"EndMarkerEqualsStartMarker", u"x|12|34|", u"|", u"|", u"12", std::nullopt},
    // Repetitive markers, where a searcher that forgets a partial match goes wrong.
    {"StartAfterAFalseStart", u"aaab12CD", u"aab", u"CD", u"12", std::nullopt},
    {"StartAfterARepeatedPrefix", u"abababcZ;", u"ababc", u";", u"Z", std::nullopt},
    {"EndAfterAFalseStart", u"ABxCCCDy", u"AB", u"CCD", u"xC", std::nullopt},
    // The partial match "aabaaa" falls back to its border "aa", not to nothing.
    {"StartAfterANestedBorder", u"aabaaabaaaa12;", u"aabaaaa", u";", u"12", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Markers, Cut, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts over two or three letters are full of partial matches and borders; the seed is fixed
// so that a failure repeats.
TEST(CutSearch, AgreesWithTheReferenceCutOnRepetitiveTexts) {
    std::mt19937 random(1202);
    const auto text = [&](std::size_t maxLength, int letters) {
        std::u16string s(random() % (maxLength + 1), u'a');
        for (char16_t& c : s) {
            c = static_cast<char16_t>(u'a' + random() % letters);
        }
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const int letters = 2 + round % 2;
        const std::u16string content = text(40, letters);
        std::u16string start = text(9, letters);
        if (round % 2 == 0 && !content.empty()) {
            // A piece of the content with its last letter changed: a near miss that leaves a
            // long partial match behind.
            const std::size_t from = random() % content.size();
            start = content.substr(from, 1 + random() % 9);
            start.back() = static_cast<char16_t>(u'a' + (start.back() - u'a' + 1) % letters);
        }
        const std::u16string end = text(4, letters);
        ASSERT_EQ(engine::cutBetweenMarkers(content, start, end).text,
                  oracles::referenceCut(content, start, end))
            << "round " << round;
    }
}

}  // namespace
