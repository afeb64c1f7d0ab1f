// Why a run leaves a value empty: each kind of failure the run hands on, met for real against the
// stand-in engines with one fault on one row (or on one engine's host), and the text a user reads
// for it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/query/failure_kinds.h"
#include "engine/query/query.h"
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
using test_support::FakeSearchEngines;
using test_support::Fault;
using namespace std::chrono_literals;
using run_failure_reasons::kBodyLimit;
using run_failure_reasons::kLimits;
using run_failure_reasons::ReasonCase;
using run_failure_reasons::redirect;
using run_failure_reasons::run;
using run_failure_reasons::RunFailureReasons;
using run_failure_reasons::setHost;
using run_failure_reasons::Shown;
using run_failure_reasons::Surroundings;

auto rowFault(int row, Fault fault) {
    return [row, fault](FakeSearchEngines& engines, engine::Settings&, Surroundings&) {
        engines.setFault(row, fault);
    };
}

// A label of more than 63 characters: the resolver refuses the name on the spot, so no query
// leaves the machine, and the reserved .invalid top-level domain could never answer one anyway.
const std::string kUnresolvable =
    "a-name-whose-first-label-runs-past-the-sixty-three-characters-dns-allows.invalid";

const ReasonCase kCases[] = {
    {"host_not_found", 2,
     [](FakeSearchEngines&, engine::Settings& settings, Surroundings&) {
         setHost(settings, Role::GoogleHk, kUnresolvable);
     },
     FetchFailure::HostNotFound, 0, true},
    {"connection_refused", 1,
     [](FakeSearchEngines&, engine::Settings& settings, Surroundings& around) {
         setHost(settings, Role::Baidu, around.refusing.emplace().host());
     },
     FetchFailure::ConnectionRefused, 0, true},
    {"connection_not_made_in_time", 5,
     [](FakeSearchEngines&, engine::Settings& settings, Surroundings& around) {
         setHost(settings, Role::Soso, around.unanswered.emplace().host());
     },
     FetchFailure::ConnectTimeout, 0, true},
    // The hop after a redirection: its connection, then its TLS handshake, goes unanswered.
    {"connection_not_made_in_time_after_a_redirect", 6,
     redirect(6,
              [](const engine::Settings&, Surroundings& around) {
                  return "http://" + around.unanswered.emplace().host() + "/page";
              }),
     FetchFailure::ConnectTimeout, 0, false},
    {"handshake_not_made_in_time_after_a_redirect", 7,
     redirect(7,
              [](const engine::Settings&, Surroundings& around) {
                  auto silent = std::make_shared<test_support::RawSocketServer>(
                      [](int socket) { test_support::waitForPeerClose(socket); });
                  around.server = silent;
                  return "https://" + silent->host() + "/page";
              }),
     FetchFailure::ConnectTimeout, 0, false},
    {"connection_broken", 4, rowFault(4, Fault::Reset), FetchFailure::ConnectionBroken, 0, false},
    {"exchange_timed_out", 3, rowFault(3, Fault::Stall), FetchFailure::ExchangeTimeout, 0, false},
    {"page_too_large", 6, rowFault(6, Fault::OversizeChunked), FetchFailure::PageTooLarge, 0,
     false},
    {"redirect_to_another_scheme", 7,
     redirect(7, [](const engine::Settings&, Surroundings&) { return "ftp://127.0.0.1:1/page"; }),
     FetchFailure::RedirectNotAllowed, 0, false},
    // Neither names a site the service moved to: nothing is sent, not even to the server that
    // a mailto: address names.
    {"redirect_to_javascript", 7,
     redirect(7, [](const engine::Settings&, Surroundings&) { return "javascript:alert(1)"; }),
     FetchFailure::RedirectNotAllowed, 0, false},
    {"redirect_to_mailto_naming_a_server", 9,
     redirect(9, [](const engine::Settings& settings,
                    Surroundings&) { return "mailto:someone@" + settings.hostSogou; }),
     FetchFailure::RedirectNotAllowed, 0, false},
    {"redirect_loop", 8,
     redirect(8, [](const engine::Settings& settings,
                    Surroundings&) { return engine::queryUrl(8, u"example.com", settings); }),
     FetchFailure::RedirectLoop, 0, false},
    // certificate_not_trusted: run_failure_reasons_tls_test.cpp
    {"no_http_answer", 10, rowFault(10, Fault::Garbage), FetchFailure::FetchFailed, 0, false},
    {"empty_page", 12, rowFault(12, Fault::EmptyBody), PageFailure::EmptyPage, 200, false},
    {"no_start_marker", 2, rowFault(2, Fault::NoMarkers), PageFailure::NoStartMarker, 200, false},
    {"no_start_marker_on_an_error_page", 3, rowFault(3, Fault::NotFoundPage),
     PageFailure::NoStartMarker, 404, false},
    {"start_without_end_marker", 4, rowFault(4, Fault::CutAfterValue), PageFailure::NoEndMarker,
     200, false},
    {"nothing_between_the_markers", 12, rowFault(12, Fault::EmptyValue),
     PageFailure::NothingBetweenMarkers, 200, false},
    {"no_pagerank", 11,
     [](FakeSearchEngines& engines, engine::Settings&, Surroundings&) {
         engines.setPageRankText("该域名不存在,或者pr值为空");
     },
     PageFailure::NoPageRank, 200, false},
};

TEST_P(RunFailureReasons, TheFaultyRowsLabelsCarryTheReasonAndNoOtherLabelDoes) {
    const ReasonCase& c = GetParam();
    engine::Settings settings;
    Surroundings around;
    const std::map<Result, Shown> shown =
        run_failure_reasons::runAgainst(c.fault, settings, around);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(engine::kResultCount));

    const engine::QueryRow& faulty = engine::queryRow(c.row);
    const bool pageCame = c.httpStatus != 0;
    const FailureReason expected{
        c.kind, faulty.role, engine::hostOf(faulty.role, settings), c.httpStatus, {}};
    const auto affected = [&](Result label) {
        if (label == faulty.result) {
            return true;
        }
        for (const engine::QueryRow& row : engine::queryTable()) {
            if (label == row.result && c.wholeEngine && row.role == faulty.role) {
                return true;
            }
        }
        // The snapshot line is cut from row 1's page: when no page came, it has its reason too.
        return label == engine::kSnapshotCut.result &&
               (c.row == engine::kSnapshotCut.row ||
                (c.wholeEngine && faulty.role == Role::Baidu)) &&
               !pageCame;
    };
    for (const auto& [label, value] : shown) {
        SCOPED_TRACE(std::string(engine::resultName(label)));
        if (!affected(label)) {
            EXPECT_FALSE(value.text.empty());
            EXPECT_FALSE(value.reason.has_value());
            continue;
        }
        EXPECT_EQ(value.text, c.kind == PageFailure::NoPageRank ? u"0" : u"");
        ASSERT_TRUE(value.reason.has_value());
        FailureReason got = *value.reason;
        // The transfer library's words come with every failed fetch, and only then.
        EXPECT_EQ(got.detail.empty(), pageCame) << got.detail;
        got.detail.clear();
        EXPECT_EQ(got, expected);
    }
    if (around.afterRun) {
        around.afterRun();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunFailureReasons, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A page that came whole and held its value leaves no reason, also with a status other than 200.
TEST(RunFailureReasonsNone, AValueFromAnErrorStatusPageCarriesNoReason) {
    FakeSearchEngines engines(kBodyLimit);
    engines.setFault(5, Fault::ErrorStatus);
    for (const auto& [label, value] : run(engines.settings())) {
        EXPECT_FALSE(value.text.empty()) << engine::resultName(label);
        EXPECT_FALSE(value.reason.has_value()) << engine::resultName(label);
    }
}

// ---- the texts ----------------------------------------------------------------------------------

TEST(FailureTexts, NameTheEngineAndWhatHappenedThenTheDetail) {
    const FailureReason refused{FetchFailure::ConnectionRefused, Role::Sogou, "www.sogou.com", 0,
                                "Failed to connect to www.sogou.com port 80"};
    EXPECT_EQ(engine::describe(refused),
              u"搜狗：服务器拒绝连接（www.sogou.com，Failed to connect to www.sogou.com port 80）");
    // The status is said when it is not 200.
    const FailureReason notFound{PageFailure::NoStartMarker, Role::Baidu, "www.baidu.com", 404, {}};
    EXPECT_EQ(engine::describe(notFound),
              u"百度：页面中没有结果的起始标记（www.baidu.com，HTTP 404）");
    const FailureReason ok{PageFailure::NoEndMarker, Role::Baidu, "www.baidu.com", 200, {}};
    EXPECT_EQ(engine::describe(ok), u"百度：页面中有起始标记，其后没有结束标记（www.baidu.com）");
    // What was cut of a count that could not be read, quoted as the page's own text.
    const FailureReason unreadable{
        PageFailure::CountUnreadable, Role::Baidu, "www.baidu.com", 200, {}, u"%s"};
    EXPECT_EQ(engine::describe(unreadable), u"百度：页面中的结果数无法读取（www.baidu.com，“%s”）");
}

TEST(FailureTexts, EveryKindAndEveryEngineHasItsOwnText) {
    std::vector<FailureKind> kinds;
    for (int kind = 0; kind < engine::kFetchFailureCount; ++kind) {
        kinds.push_back(static_cast<FetchFailure>(kind));
    }
    for (int kind = 0; kind < engine::kPageFailureCount; ++kind) {
        kinds.push_back(static_cast<PageFailure>(kind));
    }
    std::map<std::u16string_view, int> texts;
    for (const FailureKind& kind : kinds) {
        const std::u16string_view text = engine::failureText(kind);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(texts[text]++, 0) << testing::PrintToString(kind) << " shares its text";
    }
    std::map<std::u16string_view, int> names;
    for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
        EXPECT_EQ(names[engine::roleName(endpoint.role)]++, 0);
    }
}

}  // namespace
