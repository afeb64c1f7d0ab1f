// What today's engines answer instead of a result page of the table's own form, and what a run
// makes of it: a verification wall (by a redirection to it, or its page), a service that leads to
// another site, an engine's "nothing found", and the count lines of today's forms. Each case is
// one row answered so by the stand-in engines over loopback HTTP, with the pages kept as data in
// tests/data/engine_pages/.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "engine/query/failure_kinds.h"
#include "engine/query/query.h"
#include "engine/text/page_text.h"
#include "tests/engine/query/support/run_failure_reasons.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"

namespace {

using engine::FailureKind;
using engine::FailureReason;
using engine::FetchFailure;
using engine::PageFailure;
using engine::Result;
using engine::Role;
using run_failure_reasons::redirect;
using run_failure_reasons::Shown;
using run_failure_reasons::Surroundings;
using test_support::FakeSearchEngines;
using test_support::Fault;

using Answer = run_failure_reasons::Setup;

struct AnswerCase {
    const char* name;
    int row;
    Answer answer;
    // The row's label shows its count when no kind is given; else it is empty with this kind.
    std::optional<FailureKind> kind;
    int httpStatus;
    std::string detail;  // the reason's detail: the host a redirection led to
    // On row 1, the snapshot line's reason: today's pages hold no snapshot line of the older
    // form.
    std::optional<FailureKind> snapshot = std::nullopt;
    // The count shown, when it is not the row's own ("7,1NN" for row NN).
    const char16_t* count = nullptr;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

Answer page(int row, const char* file) {
    return [row, file](FakeSearchEngines& engines, engine::Settings&, Surroundings&) {
        engines.setPage(row, file);
    };
}

// The port of a "127.0.0.1:<port>" host.
std::string portOf(const std::string& host) {
    return host.substr(host.rfind(':') + 1);
}

std::string portOf(const engine::Settings& settings, Role role) {
    return portOf(engine::hostOf(role, settings));
}

const AnswerCase kCases[] = {
    // Walls: the redirection decides, whether or not its target answers.
    {"baidu_redirects_to_its_wappass_host", 6,
     redirect(6,
              [](const engine::Settings&, Surroundings& around) {
                  return "http://wappass.localhost:" + portOf(around.refusing.emplace().host()) +
                         "/static/captcha/tuxing.html?ak=c27bbc89afca0463650ac9bde68ebe06"
                         "&backurl=http%3A%2F%2Fwww.baidu.com%2Fs%3Fwd%3Ddomain%253Aexample.com";
              }),
     PageFailure::VerificationAsked, 0, "wappass.localhost"},
    {"baidu_answers_with_its_verification_page", 1, page(1, "baidu_verification.html"),
     PageFailure::VerificationAsked, 200, "", PageFailure::VerificationAsked},
    {"sogou_redirects_to_its_antispider_page", 4,
     redirect(4,
              [](const engine::Settings& settings, Surroundings&) {
                  return "http://" + engine::hostOf(Role::Sogou, settings) +
                         "/antispider/?from=%2Fweb%3Fquery%3Dexample.com";
              }),
     PageFailure::VerificationAsked, 404, "127.0.0.1"},
    {"sogou_answers_with_its_antispider_page", 9, page(9, "sogou_antispider.html"),
     PageFailure::VerificationAsked, 200, ""},
    // google.com's /sorry/ is another site than google.com.hk: the wall's sign comes first.
    {"google_redirects_to_its_sorry_page", 2,
     redirect(2,
              [](const engine::Settings& settings, Surroundings&) {
                  return "http://google.localhost:" + portOf(settings, Role::GoogleHk) +
                         "/sorry/index?continue=http://www.google.com.hk/search%3Fq%3Dsite:"
                         "example.com&q=EgR_AAAB";
              }),
     PageFailure::VerificationAsked, 404, "google.localhost"},
    {"google_asks_for_javascript", 7, page(7, "google_javascript_wall.html"),
     PageFailure::VerificationAsked, 200, ""},
    // A moved service: the redirection to another site decides, also when that site answers
    // with a page that holds the row's markers (here row 8's page).
    {"yahoo_leads_to_another_site_that_answers", 3,
     redirect(3,
              [](const engine::Settings& settings, Surroundings&) {
                  return "http://yahoo-elsewhere.localhost:" + portOf(settings, Role::YahooCn) +
                         "/search?bwm=i&p=example.com";
              }),
     PageFailure::ServiceMoved, 200, "yahoo-elsewhere.localhost"},
    {"soso_leads_to_another_site_that_refuses", 10,
     redirect(10,
              [](const engine::Settings&, Surroundings& around) {
                  return "http://sogou-elsewhere.localhost:" +
                         portOf(around.refusing.emplace().host()) + "/web?query=example.com";
              }),
     PageFailure::ServiceMoved, 0, "sogou-elsewhere.localhost"},
    // "www." of the row's own host is the same site: the page it leads to (row 10's) is read.
    {"www_of_the_same_site_is_no_other_site", 5,
     [](FakeSearchEngines& engines, engine::Settings& settings, Surroundings&) {
         const std::string port = portOf(settings, Role::Soso);
         run_failure_reasons::setHost(settings, Role::Soso, "soso.localhost:" + port);
         engines.setFault(5, Fault::Redirect);
         engines.setRedirect(5, "http://www.soso.localhost:" + port + "/q?w=link%3Aexample.com");
     },
     std::nullopt, 200, "", std::nullopt, u"7,110"},
    // Nothing found: the engine's answer, unless the page also holds a count.
    {"baidu_finds_nothing", 6, page(6, "baidu_nothing_found.html"), PageFailure::NothingFound, 200,
     ""},
    {"sogou_finds_nothing", 4, page(4, "sogou_nothing_found.html"), PageFailure::NothingFound, 200,
     ""},
    {"google_finds_nothing", 2, page(2, "google_nothing_found.html"), PageFailure::NothingFound,
     200, ""},
    {"a_count_beside_a_nothing_found_text_is_a_count", 9, page(9, "sogou_found_unquoted.html"),
     std::nullopt, 200, ""},
    // Today's count lines.
    {"baidu_site_pages_line", 1, page(1, "baidu_site_pages.html"), std::nullopt, 200, "",
     PageFailure::NoStartMarker},
    {"baidu_results_count_line", 1, page(1, "baidu_results_count.html"), std::nullopt, 200, "",
     PageFailure::NoStartMarker},
    {"baidu_found_about_line", 6, page(6, "baidu_found_about.html"), std::nullopt, 200, ""},
    {"sogou_found_about_line", 9, page(9, "sogou_found.html"), std::nullopt, 200, ""},
    {"google_about_n_results", 2, page(2, "google_about.html"), std::nullopt, 200, ""},
    {"google_simplified_count_line", 7, page(7, "google_simplified.html"), std::nullopt, 200, ""},
    {"google_traditional_count_line", 2, page(2, "google_traditional.html"), std::nullopt, 200, ""},
};

class EngineAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(EngineAnswers, TheRowShowsItsCountOrTheReasonAndNoOtherLabelChanges) {
    const AnswerCase& c = GetParam();
    engine::Settings settings;
    Surroundings around;
    const std::map<Result, Shown> shown =
        run_failure_reasons::runAgainst(c.answer, settings, around);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(engine::kResultCount));

    const engine::QueryRow& row = engine::queryRow(c.row);
    const FailureReason expected{c.kind.value_or(FetchFailure::FetchFailed), row.role,
                                 engine::hostOf(row.role, settings), c.httpStatus, c.detail};
    for (const auto& [label, value] : shown) {
        SCOPED_TRACE(std::string(engine::resultName(label)));
        const bool snapshotOfTheRow =
            label == engine::kSnapshotCut.result && c.row == engine::kSnapshotCut.row;
        if (label == row.result && c.kind) {
            EXPECT_EQ(value.text, u"");
            EXPECT_EQ(value.reason, expected);
        } else if (label == row.result) {
            // Shown as the page prints it, separators included.
            EXPECT_EQ(value.text, c.count
                                      ? std::u16string(c.count)
                                      : u"7," + engine::decodeCp936(std::to_string(100 + c.row)));
            EXPECT_FALSE(value.reason.has_value());
        } else if (snapshotOfTheRow && c.snapshot) {
            EXPECT_EQ(value.text, u"");
            FailureReason snapshotReason = expected;
            snapshotReason.kind = *c.snapshot;
            EXPECT_EQ(value.reason, snapshotReason);
        } else {
            EXPECT_FALSE(value.text.empty());
            EXPECT_FALSE(value.reason.has_value());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Today, EngineAnswers, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The texts a user reads for the three answers, the engine named first.
TEST(EngineAnswerTexts, NameTheEngineAndTheHostItLeadsTo) {
    EXPECT_EQ(engine::describe({PageFailure::VerificationAsked, Role::Baidu, "www.baidu.com", 0,
                                "wappass.baidu.com"}),
              u"百度：要求先通过人机验证，没有给出结果（www.baidu.com，wappass.baidu.com）");
    EXPECT_EQ(engine::describe({PageFailure::ServiceMoved, Role::YahooCn, "sitemap.cn.yahoo.com",
                                200, "sg.yahoo.com"}),
              u"雅虎中国：该服务已转到其他网站（sitemap.cn.yahoo.com，sg.yahoo.com）");
    EXPECT_EQ(engine::describe({PageFailure::NothingFound, Role::Sogou, "www.sogou.com", 200, {}}),
              u"搜狗：回答没有找到相关网页（www.sogou.com）");
}

}  // namespace
