// The count lines the engines have printed over the years, on test pages shaped like theirs (the
// count in its wrappers, with attributes, styles, references, blanks, line breaks and scripts
// around it): each row shows the count as the page prints it, or stays empty with the reason for
// it, and no other label changes. Beside them stand today's pages that hold a count together with
// words or markup of a wall, and each engine's wall: a count read is shown, and only a page from
// which none is read is named a wall. The pages are kept as data in tests/data/engine_pages/ and
// answered by the stand-in engines over loopback HTTP.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "engine/query/failure_kinds.h"
#include "engine/query/query.h"
#include "tests/engine/query/support/run_failure_reasons.h"
#include "tests/engine/support/fake_engines.h"

namespace {

using engine::FailureKind;
using engine::FailureReason;
using engine::PageFailure;
using engine::Result;
using run_failure_reasons::Shown;
using run_failure_reasons::Surroundings;

struct CountLineCase {
    const char* name;
    int row;
    const char* file;
    const char* charset;
    // The count shown; empty when the label stays empty with `kind` and `excerpt`.
    std::u16string count;
    std::optional<FailureKind> kind = std::nullopt;
    std::u16string excerpt = {};
    friend void PrintTo(const CountLineCase& c, std::ostream* os) { *os << c.name; }
};

const CountLineCase kCases[] = {
    // Baidu. The site: tip with its bold, styled count, in a page saved on Windows (CR CR LF).
    {"baidu_site_tip", 1, "baidu_site_tip.html", "utf-8", u"2,848"},
    {"baidu_site_tip_of_results_count", 1, "baidu_site_tip_results_count.html", "utf-8", u"32"},
    {"baidu_site_tip_of_an_exact_results_count", 1, "baidu_site_tip_results_count_exact.html",
     "utf-8", u"3"},
    {"baidu_nums_text_on_a_site_page", 1, "baidu_nums_text.html", "utf-8", u"1,230,000"},
    {"baidu_nums_text_on_a_domain_page", 6, "baidu_nums_text.html", "utf-8", u"1,230,000"},
    {"baidu_results_about_in_gbk", 6, "baidu_results_about_gbk.html", "gbk", u"1,230,000"},
    // The old marker goes first, with the word it keeps: the later line beside it is not read.
    {"baidu_old_marker_beside_a_later_line", 1, "baidu_old_and_later_lines.html", "gbk",
     u"约7,101"},
    // The count line's phrase stands only in a script's configuration: no count, and the
    // reason quotes what was cut.
    {"baidu_phrase_only_in_a_script", 6, "baidu_count_in_script_only.html", "utf-8", u"",
     PageFailure::CountUnreadable, u"%s"},
    // Google's box under each id and layout.
    {"google_result_stats_found_about", 2, "google_result_stats_found_about.html", "utf-8", u"747"},
    {"google_result_stats_exact", 7, "google_result_stats_exact.html", "utf-8", u"2"},
    {"google_unquoted_id_about", 2, "google_unquoted_about.html", "utf-8", u"1,234"},
    {"google_class_before_id_traditional", 7, "google_class_before_id_traditional.html", "utf-8",
     u"5,310"},
    {"google_result_stats_about_simplified", 2, "google_result_stats_about_simplified.html",
     "utf-8", u"12,300"},
    {"google_today_english", 7, "google_about.html", "utf-8", u"7,107"},
    // Google's result pages of 2025-2026 carry, in a <noscript>, the same refresh to enablejs
    // that the page asking for JavaScript is made of: their count is read.
    {"google_results_of_2025", 2, "google_results_2025.html", "utf-8", u"12,480,000,000"},
    {"google_results_of_2025_simplified", 7, "google_results_2025_simplified.html", "utf-8",
     u"3,270"},
    {"google_nothing_found_of_2025", 2, "google_nothing_found_2025.html", "utf-8", u"",
     PageFailure::NothingFound},
    // The engines' "nothing found" in the words of each page that has held it.
    {"baidu_very_sorry_nothing_found", 6, "baidu_nothing_found_very_sorry.html", "utf-8", u"",
     PageFailure::NothingFound},
    {"google_nothing_found_simplified", 2, "google_nothing_found_simplified.html", "utf-8", u"",
     PageFailure::NothingFound},
    {"google_nothing_found_traditional", 7, "google_nothing_found_traditional.html", "utf-8", u"",
     PageFailure::NothingFound},
    // A result page that quotes a wall's words is read as a result page.
    {"baidu_results_about_its_wall", 6, "baidu_results_about_a_wall.html", "utf-8", u"4,310"},
    // Each engine's wall, served at the row's own address.
    {"google_asks_for_javascript", 7, "google_javascript_wall.html", "utf-8", u"",
     PageFailure::VerificationAsked},
    {"google_asks_for_javascript_in_chinese", 2, "google_javascript_wall_simplified.html", "utf-8",
     u"", PageFailure::VerificationAsked},
    {"google_unusual_traffic", 7, "google_unusual_traffic.html", "utf-8", u"",
     PageFailure::VerificationAsked},
    {"baidu_verification", 6, "baidu_verification.html", "utf-8", u"",
     PageFailure::VerificationAsked},
    {"sogou_antispider", 9, "sogou_antispider.html", "utf-8", u"", PageFailure::VerificationAsked},
    // Sogou.
    {"sogou_scd_num_in_todays_line", 4, "sogou_scd_num_in_line.html", "utf-8", u"12,300"},
    {"sogou_scd_num", 9, "sogou_scd_num.html", "utf-8", u"1,011"},
    {"sogou_sr_num", 4, "sogou_sr_num.html", "utf-8", u"2,064"},
    // The old start marker stands, its end marker does not: the comment ends the line.
    {"sogou_count_comment_after_the_line", 9, "sogou_count_comment_after_line.html", "utf-8",
     u"3,620"},
};

class CountLines : public testing::TestWithParam<CountLineCase> {};

TEST_P(CountLines, ShowTheCountAsThePagePrintsItOrTheReasonForNone) {
    const CountLineCase& c = GetParam();
    engine::Settings settings;
    Surroundings around;
    const std::map<Result, Shown> shown = run_failure_reasons::runAgainst(
        [&](test_support::FakeSearchEngines& engines, engine::Settings&, Surroundings&) {
            engines.setPage(c.row, c.file, c.charset);
        },
        settings, around);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(engine::kResultCount));

    const engine::QueryRow& row = engine::queryRow(c.row);
    for (const auto& [label, value] : shown) {
        SCOPED_TRACE(std::string(engine::resultName(label)));
        EXPECT_EQ(value.text.find_first_of(u"<>"), std::u16string::npos);
        if (label == row.result) {
            EXPECT_EQ(value.text, c.count);
            if (c.kind) {
                EXPECT_EQ(value.reason, (FailureReason{*c.kind,
                                                       row.role,
                                                       engine::hostOf(row.role, settings),
                                                       200,
                                                       {},
                                                       c.excerpt}));
            } else {
                EXPECT_FALSE(value.reason.has_value());
            }
        } else if (label == engine::kSnapshotCut.result && c.row == engine::kSnapshotCut.row) {
            // These pages hold no snapshot line of the old form.
            EXPECT_EQ(value.text, u"");
            ASSERT_TRUE(value.reason.has_value());
            EXPECT_EQ(value.reason->kind, PageFailure::NoStartMarker);
        } else {
            EXPECT_FALSE(value.text.empty());
            EXPECT_FALSE(value.reason.has_value());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, CountLines, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
