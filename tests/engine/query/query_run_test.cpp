// The query run end to end: real GETs to local stand-ins of the engines, decoding, stripping,
// the cuts, the PageRank rule and the three groups of results.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/query/query.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"

namespace {

using engine::Result;
using engine::Role;
using test_support::FakeSearchEngines;

using Values = std::map<std::string, std::u16string>;  // label name -> text

// A fetch that gives the page text alone, so that every status counts as unknown.
std::u16string pageText(const std::string& url, std::stop_token stop) {
    return engine::fetchPage(url, {}, std::move(stop)).text;
}

struct RunRecord {
    std::vector<std::vector<std::string>> groups;  // label names of each group, in order
    std::vector<std::size_t> requestsBefore;       // requests made when each group arrived
    Values values;
    std::map<std::string, std::optional<engine::FailureKind>> reasons;  // the kind of each reason
};

RunRecord runAndRecord(std::u16string_view domain, FakeSearchEngines& engines,
                       const engine::FetchFunction& fetch = pageText) {
    RunRecord record;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue> group) {
        record.requestsBefore.push_back(engines.log().size());
        record.groups.emplace_back();
        for (const engine::ResultValue& value : group) {
            const std::string name(engine::resultName(value.result));
            record.groups.back().push_back(name);
            EXPECT_EQ(record.values.count(name), 0u) << name << " shown twice";
            record.values[name] = value.text;
            record.reasons[name] = value.reason ? std::optional(value.reason->kind) : std::nullopt;
        }
    };
    engine::runQuery(domain, engines.settings(), sink, fetch);
    return record;
}

const std::vector<std::vector<std::string>> kGroups = {
    {"baiduIndexedPages", "googleIndexedPages", "yahooIndexedPages", "sogouIndexedPages",
     "sosoIndexedPages"},
    {"baiduBacklinks", "googleBacklinks", "yahooBacklinks", "sogouBacklinks", "sosoBacklinks"},
    {"pageRank", "alexaRank", "baiduSnapshotLine"},
};

// What the stand-ins' pages give for a domain with this tag: row N's number reads
// tag + "," + (100 + N), Baidu's count begins with U+7EA6, and the snapshot line is tag + "K...".
Values taggedValues(const std::u16string& tag) {
    return {
        {"baiduIndexedPages", u"\u7EA6" + tag + u",101"},
        {"googleIndexedPages", tag + u",102"},
        {"yahooIndexedPages", tag + u",103"},
        {"sogouIndexedPages", tag + u",104"},
        {"sosoIndexedPages", tag + u",105"},
        {"baiduBacklinks", u"\u7EA6" + tag + u",106"},
        {"googleBacklinks", tag + u",107"},
        {"yahooBacklinks", tag + u",108"},
        {"sogouBacklinks", tag + u",109"},
        {"sosoBacklinks", tag + u",110"},
        {"pageRank", tag + u",111"},
        {"alexaRank", tag + u",112"},
        {"baiduSnapshotLine", tag + u"K2010-1-1"},
    };
}

// The twelve rows' URLs in table order, with the domain as it reaches the servers. The rows'
// prefixes are the engine's own: their characters are checked in the query table's test.
std::vector<std::string> expectedUrls(const engine::Settings& s, const std::string& wireDomain) {
    std::vector<std::string> urls;
    for (const engine::QueryRow& row : engine::queryTable()) {
        urls.push_back("http://" + engine::hostOf(row.role, s) + std::string(row.prefix) +
                       wireDomain);
    }
    return urls;
}

TEST(QueryRun, FetchesTwelveUrlsInOrderAndShowsThirteenValuesInThreeGroups) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    const RunRecord record = runAndRecord(u"example.com", engines);
    EXPECT_EQ(engines.log().entries(), expectedUrls(engines.settings(), "example.com"));
    EXPECT_EQ(record.values, taggedValues(u"7"));
    EXPECT_EQ(record.groups, kGroups);
    // Rows 1-5 are shown before row 6's request goes out, rows 6-10 before row 11's.
    EXPECT_EQ(record.requestsBefore, (std::vector<std::size_t>{5, 10, 12}));
}

struct DomainCase {
    std::string name;
    std::u16string domain;
    std::string wireDomain;  // the domain as it reaches the servers
    std::u16string snapshot;
    friend void PrintTo(const DomainCase& c, std::ostream* os) { *os << c.name; }
};

class QueryRunDomains : public testing::TestWithParam<DomainCase> {};

TEST_P(QueryRunDomains, GoIntoEveryUrlAsDataAndIntoTheSnapshotMarkerUnchanged) {
    const DomainCase& c = GetParam();
    FakeSearchEngines engines;
    engines.setTag(c.wireDomain, "7");
    const RunRecord record = runAndRecord(c.domain, engines);
    EXPECT_EQ(engines.log().entries(), expectedUrls(engines.settings(), c.wireDomain));
    Values expected = taggedValues(u"7");
    expected["baiduSnapshotLine"] = c.snapshot;
    EXPECT_EQ(record.values, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Domains, QueryRunDomains,
    testing::Values(
        // The page text holds no blanks, so ">a b.com/" is never found there.
        DomainCase{"blank", u"a b.com", "a%20b.com", u""},
        // 中文.cn, sent as UTF-8 and shown by Baidu in GBK
        DomainCase{"chinese", u"\u4E2D\u6587.cn", "%E4%B8%AD%E6%96%87.cn", u"7K2010-1-1"},
        // The snapshot marker is ">/", found where the page shows the empty domain.
        DomainCase{"empty", u"", "", u"7K2010-1-1"},
        DomainCase{"with_scheme", u"http://example.com", "http://example.com", u"7K2010-1-1"},
        // URL syntax in the text stays data: the servers get the whole text, and the snapshot
        // marker holds the text itself.
        DomainCase{"hash", u"a#b.com", "a%23b.com", u"7K2010-1-1"},
        DomainCase{"ampersand", u"a&wd=x", "a%26wd=x", u"7K2010-1-1"},
        DomainCase{"percent_and_plus", u"a%zz+b", "a%25zz%2Bb", u"7K2010-1-1"}),
    [](const auto& info) { return info.param.name; });

struct RefusedCase {
    Role role;
    std::vector<std::string> emptyLabels;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) {
        *os << "role " << static_cast<int>(c.role);
    }
};

class QueryRunRefusedRole : public testing::TestWithParam<RefusedCase> {};

TEST_P(QueryRunRefusedRole, EmptiesOnlyThatRolesValues) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    engines.stop(GetParam().role);
    const RunRecord record = runAndRecord(u"example.com", engines);
    Values expected = taggedValues(u"7");
    for (const std::string& label : GetParam().emptyLabels) {
        expected[label] = u"";
    }
    EXPECT_EQ(record.values, expected);
    EXPECT_EQ(record.groups, kGroups);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, QueryRunRefusedRole,
    testing::Values(RefusedCase{Role::Baidu,
                                {"baiduIndexedPages", "baiduBacklinks", "baiduSnapshotLine"}},
                    RefusedCase{Role::GoogleHk, {"googleIndexedPages"}},
                    RefusedCase{Role::GoogleCn, {"googleBacklinks"}},
                    RefusedCase{Role::YahooCn, {"yahooIndexedPages", "yahooBacklinks"}},
                    RefusedCase{Role::Sogou, {"sogouIndexedPages", "sogouBacklinks"}},
                    RefusedCase{Role::Soso, {"sosoIndexedPages", "sosoBacklinks"}},
                    // An empty PageRank stays empty; it never becomes "0".
                    RefusedCase{Role::WebmasterTools, {"pageRank", "alexaRank"}}));

Values allEmpty() {
    Values values;
    for (const auto& group : kGroups) {
        for (const std::string& label : group) {
            values[label] = u"";
        }
    }
    return values;
}

TEST(QueryRunFailures, EveryFetchFailingGivesThirteenEmptyValuesAndTheRunReturns) {
    FakeSearchEngines engines;
    for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
        engines.stop(endpoint.role);
    }
    const RunRecord record = runAndRecord(u"example.com", engines);
    EXPECT_EQ(record.values, allEmpty());
    EXPECT_EQ(record.groups, kGroups);
}

TEST(QueryRunFailures, AFetchErrorEmptiesOnlyItsPage) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    const std::string row1 = engine::queryUrl(1, u"example.com", engines.settings());
    const std::string row12 = engine::queryUrl(12, u"example.com", engines.settings());
    const RunRecord record =
        runAndRecord(u"example.com", engines, [&](const std::string& url, std::stop_token) {
            if (url == row1 || url == row12) {
                throw engine::FetchError("connection refused",
                                         engine::FetchFailure::ConnectionRefused);
            }
            return pageText(url, {});
        });
    Values expected = taggedValues(u"7");
    expected["baiduIndexedPages"] = u"";
    expected["baiduSnapshotLine"] = u"";
    expected["alexaRank"] = u"";
    EXPECT_EQ(record.values, expected);
    EXPECT_EQ(record.reasons.at("baiduIndexedPages"),
              engine::FailureKind(engine::FetchFailure::ConnectionRefused));
    EXPECT_EQ(record.reasons.at("baiduSnapshotLine"),
              engine::FailureKind(engine::FetchFailure::ConnectionRefused));
    EXPECT_EQ(record.reasons.at("alexaRank"),
              engine::FailureKind(engine::FetchFailure::ConnectionRefused));
}

// Anything else a fetch throws is no failure of the page but a fault of the fetch's own: the run
// ends at once and the exception leaves runQuery as it was thrown, never an empty label.
TEST(QueryRunFailures, AnyOtherExceptionFromTheFetchEndsTheRunAndLeavesRunQuery) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    const std::string row3 = engine::queryUrl(3, u"example.com", engines.settings());
    const std::string row7 = engine::queryUrl(7, u"example.com", engines.settings());
    std::vector<std::string> fetched;
    std::vector<std::size_t> groupSizes;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue> group) {
        groupSizes.push_back(group.size());
    };
    const auto throwingAt = [&](const std::string& thrower, bool bare) {
        return engine::FetchFunction([&, thrower, bare](const std::string& url, std::stop_token) {
            fetched.push_back(url);
            if (url == thrower && bare) {
                throw 42;  // not even an exception class
            }
            if (url == thrower) {
                throw std::bad_alloc();
            }
            return pageText(url, {});
        });
    };
    EXPECT_THROW(engine::runQuery(u"example.com", engines.settings(), sink, throwingAt(row3, true)),
                 int);
    EXPECT_EQ(fetched.size(), 3u);
    EXPECT_TRUE(groupSizes.empty());

    fetched.clear();
    EXPECT_THROW(
        engine::runQuery(u"example.com", engines.settings(), sink, throwingAt(row7, false)),
        std::bad_alloc);
    EXPECT_EQ(fetched.size(), 7u);
    EXPECT_EQ(groupSizes, (std::vector<std::size_t>{5}));
}

// The sink is the caller's: what it throws ends the run, no further page is fetched, and the
// exception leaves runQuery as it was thrown.
TEST(QueryRunFailures, AThrowingSinkEndsTheRunAndItsExceptionLeavesRunQuery) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    int calls = 0;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue> group) {
        ++calls;
        EXPECT_EQ(group.size(), 5u);
        throw std::runtime_error("the window could not take the group");
    };
    EXPECT_THROW(engine::runQuery(u"example.com", engines.settings(), sink, pageText),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engines.log().size(), 5u);
}

TEST(QueryRunFailures, AnEmptyFetchFunctionIsRefusedBeforeAnyFetchAndAnEmptySinkEndsTheRun) {
    FakeSearchEngines engines;
    int calls = 0;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue>) { ++calls; };
    EXPECT_THROW(
        engine::runQuery(u"example.com", engines.settings(), sink, engine::FetchFunction{}),
        std::invalid_argument);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engines.log().size(), 0u);
    engine::ResultSink withoutFunction;
    EXPECT_THROW(engine::runQuery(u"example.com", engines.settings(), withoutFunction),
                 std::bad_function_call);
    EXPECT_EQ(engines.log().size(), 5u);
}

struct PageRankCase {
    std::string name;
    std::string pageText;  // UTF-8, between the PageRank page's markers
    std::u16string shown;
    std::optional<engine::FailureKind> kind;  // of the reason that goes with it
    friend void PrintTo(const PageRankCase& c, std::ostream* os) { *os << c.name; }
};

class PageRankRule : public testing::TestWithParam<PageRankCase> {};

TEST_P(PageRankRule, TurnsExactlyTheNoValueMessageIntoZero) {
    FakeSearchEngines engines;
    engines.setPageRankText(GetParam().pageText);
    const RunRecord record = runAndRecord(u"example.com", engines);
    EXPECT_EQ(record.values.at("pageRank"), GetParam().shown);
    EXPECT_EQ(record.reasons.at("pageRank"), GetParam().kind);
}

// The no-value message (its characters are checked in the query table's test).
const std::string kMessage =
    "\u8BE5\u57DF\u540D\u4E0D\u5B58\u5728,\u6216\u8005pr\u503C\u4E3A\u7A7A";

// Anything else than the message is a PageRank only when it holds a digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageRankRule,
    testing::Values(
        PageRankCase{"message", kMessage, u"0", engine::PageFailure::NoPageRank},
        PageRankCase{"message_in_markup", "<b>" + kMessage + "</b>", u"0",
                     engine::PageFailure::NoPageRank},
        PageRankCase{"message_and_one_more", kMessage + "x", u"",
                     engine::PageFailure::CountUnreadable},
        PageRankCase{"one_more_and_message", "x" + kMessage, u"",
                     engine::PageFailure::CountUnreadable},
        PageRankCase{"message_without_its_last", kMessage.substr(0, kMessage.size() - 3), u"",
                     engine::PageFailure::CountUnreadable},
        PageRankCase{"message_and_a_digit", kMessage + "1",
                     u"\u8BE5\u57DF\u540D\u4E0D\u5B58\u5728,\u6216\u8005pr\u503C\u4E3A\u7A7A1",
                     std::nullopt},
        PageRankCase{"zero", "0", u"0", std::nullopt},
        PageRankCase{"number", "6", u"6", std::nullopt},
        PageRankCase{"number_in_markup", "<b>6</b>&nbsp;", u"6", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(QueryRunState, ASecondRunKeepsNothingOfTheFirst) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    engines.setTag("other.org", "8");
    const RunRecord first = runAndRecord(u"example.com", engines);
    ASSERT_EQ(first.values, taggedValues(u"7"));
    engines.stop(Role::Soso);  // the second run's Soso values cannot come from anywhere
    const RunRecord second = runAndRecord(u"other.org", engines);
    Values expected = taggedValues(u"8");
    expected["sosoIndexedPages"] = u"";
    expected["sosoBacklinks"] = u"";
    EXPECT_EQ(second.values, expected);
}

// A fetch made for each run is made once per run from the twelve URLs in fetch order, before
// the first of them goes out, and makes every fetch of that run; a fetch outside a run is a run
// of its one URL.
TEST(QueryRunState, APerRunFetchIsMadeFromTheRunsUrlsBeforeItsFirstFetch) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    std::vector<std::vector<std::string>> made;  // the URLs each run's fetch was made from
    std::vector<std::size_t> fetchedBy;          // the run whose fetch made each request
    std::vector<std::size_t> requestsWhenMade;
    const auto fetch = engine::FetchFunction::perRun([&](const std::vector<std::string>& urls) {
        made.push_back(urls);
        requestsWhenMade.push_back(engines.log().size());
        return engine::FetchFunction(
            [&, run = made.size()](const std::string& url, std::stop_token stop) {
                fetchedBy.push_back(run);
                return engine::fetchPage(url, {}, std::move(stop));
            });
    });
    const std::vector<std::string> urls = expectedUrls(engines.settings(), "example.com");
    for (int run = 1; run <= 2; ++run) {
        EXPECT_EQ(runAndRecord(u"example.com", engines, fetch).values, taggedValues(u"7"));
    }
    EXPECT_EQ(made, (std::vector{urls, urls}));
    EXPECT_EQ(requestsWhenMade, (std::vector<std::size_t>{0, 12}));
    std::vector<std::size_t> expected(12, 1);
    expected.resize(24, 2);
    EXPECT_EQ(fetchedBy, expected);
    EXPECT_FALSE(fetch(urls.front(), {}).text.empty());
    EXPECT_EQ(made.back(), std::vector{urls.front()});
}

// ---- what a run tells as it goes ---------------------------------------------------------------

// What a run told its observer, in order: each row with the requests made before it, each group
// with its size.
class ToldInOrder final : public engine::RunObserver {
  public:
    explicit ToldInOrder(const FakeSearchEngines& engines) : engines_(engines) {}

    void rowFetching(int row) override {
        told.push_back("row " + std::to_string(row) + " after " +
                       std::to_string(engines_.log().size()) + " requests");
    }
    void groupDone(std::span<const engine::ResultValue> group) override {
        told.push_back("group of " + std::to_string(group.size()));
    }

    std::vector<std::string> told;

  private:
    const FakeSearchEngines& engines_;
};

// Each row is told before its request goes out, in the table's order, and each group once its
// last row is done.
TEST(QueryRunObserver, IsToldEachRowBeforeItsFetchAndEachGroupAfterItsRows) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    ToldInOrder observer(engines);
    engine::runQuery(u"example.com", engines.settings(), observer, pageText);
    std::vector<std::string> expected;
    for (int row = 1; row <= engine::kRowCount; ++row) {
        expected.push_back("row " + std::to_string(row) + " after " + std::to_string(row - 1) +
                           " requests");
        if (row == 5 || row == 10) {
            expected.push_back("group of 5");
        }
    }
    expected.push_back("group of 3");
    EXPECT_EQ(observer.told, expected);
}

// What an observer throws is no failure of a page: the run ends at once, before the row's fetch,
// and the exception leaves runQuery as it was thrown.
TEST(QueryRunObserver, AThrowingObserverEndsTheRunBeforeTheRowsFetch) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    struct FailingOnRowSix final : engine::RunObserver {
        void rowFetching(int row) override {
            if (row == 6) {
                throw std::runtime_error("the window is gone");
            }
        }
        void groupDone(std::span<const engine::ResultValue>) override { ++groups; }
        int groups = 0;
    } observer;
    EXPECT_THROW(engine::runQuery(u"example.com", engines.settings(), observer, pageText),
                 std::runtime_error);
    EXPECT_EQ(observer.groups, 1);
    EXPECT_EQ(engines.log().size(), 5u);
}

// ---- an abandoned run ---------------------------------------------------------------------------

// The fetch is handed the run's stop; once it is requested, no further row is fetched and no
// further group is handed on, whatever the fetch does with it.
TEST(QueryRunStop, AfterTheStopNoRowIsFetchedAndNoGroupHandedOn) {
    for (const int stopAtRow : {1, 5, 6, 12}) {
        SCOPED_TRACE("stop during row " + std::to_string(stopAtRow));
        FakeSearchEngines engines;
        std::stop_source stop;
        std::vector<bool> handedTheRunsStop;
        const engine::FetchFunction fetch = [&](const std::string& url, std::stop_token token) {
            handedTheRunsStop.push_back(token == stop.get_token());
            if (handedTheRunsStop.size() == static_cast<std::size_t>(stopAtRow)) {
                stop.request_stop();
            }
            return pageText(url, token);
        };
        ToldInOrder observer(engines);
        engine::runQuery(u"example.com", engines.settings(), observer, fetch, stop.get_token());
        EXPECT_EQ(handedTheRunsStop, std::vector<bool>(static_cast<std::size_t>(stopAtRow), true));
        // The fetch that saw the stop went out after it: nothing of it is on the wire.
        EXPECT_EQ(engines.log().size(), static_cast<std::size_t>(stopAtRow - 1));
        // Rows are told up to the one whose fetch saw the stop; groups come after rows 5 and 10.
        std::vector<std::string> expected;
        for (int row = 1; row <= stopAtRow; ++row) {
            expected.push_back("row " + std::to_string(row) + " after " + std::to_string(row - 1) +
                               " requests");
            if (row < stopAtRow && (row == 5 || row == 10)) {
                expected.push_back("group of 5");
            }
        }
        EXPECT_EQ(observer.told, expected);
    }
}

// With the real fetch against a host that accepts and never answers, a stop requested from
// another thread ends the whole run at once, not after the fetch's 30 s.
TEST(QueryRunStop, AStopEndsARunWaitingOnASilentHostAtOnce) {
    test_support::RawSocketServer silent(
        [](int socket) { test_support::waitForPeerClose(socket, std::chrono::seconds(40)); });
    engine::Settings settings;
    for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
        settings.*endpoint.host = silent.host();
    }
    std::stop_source stop;
    std::size_t groups = 0;
    engine::ResultSink counted([&](std::span<const engine::ResultValue>) { ++groups; });
    std::thread run(
        [&] { engine::runQuery(u"example.com", settings, counted, pageText, stop.get_token()); });
    for (int i = 0; i < 100 && silent.connectionCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto stopRequested = std::chrono::steady_clock::now();
    stop.request_stop();
    run.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopRequested, std::chrono::milliseconds(500));
    EXPECT_EQ(silent.connectionCount(), 1);
    EXPECT_EQ(groups, 0u);
}

}  // namespace
