// Five hundred query runs in one process: the real run, the real request layer, decoding and
// cut, against the stand-in engines on 127.0.0.1, set to answer each row with a good page, a slow
// one, an error status, a stall past the time limit, a reset, an oversize body, garbage, or not
// at all.
// Every run must end with every label showing what that run's mix calls for, and the process
// must hold no more descriptors, and not much more memory, after the last run than after the
// tenth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "engine/query/query.h"
#include "engine/query/settings.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"

namespace {

using engine::Result;
using engine::Role;
using test_support::FakeSearchEngines;
using test_support::Fault;
using namespace std::chrono_literals;

constexpr int kRuns = 500;
constexpr int kWarmRuns = 10;  // figures are compared from here on
// Resident memory may move this much between run 10 and the last run (allocator slack).
constexpr long kRssSlackBytes = 4L << 20;

// Small limits keep each run short: a stall costs one total timeout.
engine::HttpLimits soakLimits() {
    engine::HttpLimits limits;
    limits.connectTimeout = 2s;
    limits.totalTimeout = 300ms;
    limits.maxBodyBytes = 64 * 1024;
    return limits;
}

// The page text alone, fetched with the limits above.
std::u16string fetchText(const std::string& url, std::stop_token stop) {
    return engine::fetchPage(url, {.limits = soakLimits()}, std::move(stop)).text;
}

// ---- the mix -------------------------------------------------------------------------------

// The kinds of answer, in the order of kAnswerKinds below.
enum class Answer {
    Good,
    ErrorStatus,
    Slow,
    GarbageTail,
    NoPageRank,  // row 11 only: the lookup's no-value message, shown as "0"
    Stall,
    Reset,
    Oversize,
    OversizeChunked,
    Garbage,
    Refused,  // the role's host has no listener
};

struct AnswerKind {
    const char* name;
    Fault fault;      // what the stand-ins do (http_answers.h)
    bool showsValue;  // the row's value gets through
};

constexpr std::array<AnswerKind, 11> kAnswerKinds{{
    {"good", Fault::None, true},
    {"error status", Fault::ErrorStatus, true},
    {"slow", Fault::Slow, true},
    {"garbage tail", Fault::GarbageTail, true},
    {"no PageRank", Fault::None, true},  // a good page with the message for its value
    {"stall", Fault::Stall, false},
    {"reset", Fault::Reset, false},
    {"oversize", Fault::Oversize, false},
    {"oversize chunked", Fault::OversizeChunked, false},
    {"garbage", Fault::Garbage, false},
    {"refused", Fault::None, false},  // never reached
}};

const AnswerKind& kindOf(Answer answer) {
    return kAnswerKinds[static_cast<std::size_t>(answer)];
}

// What each row of each run gets. Runs 1-3 go through every kind once, so that each code path
// has been taken before the figures of run 10; later runs draw from a fixed-seed generator.
class Mix {
  public:
    Mix() {
        std::mt19937 random(20101);
        for (int run = 1; run <= kRuns; ++run) {
            // A refused role takes all of its rows; at most one role per run.
            int refusedRole = run == 3 ? 0 : -1;
            if (run > 3 && random() % 14 == 0) {
                refusedRole = static_cast<int>(random() % 7);
            }
            for (int row = 1; row <= engine::kRowCount; ++row) {
                Answer answer = draw(random, row);
                if (run <= 2) {
                    // Every kind in turn; NoPageRank belongs to row 11, Refused to run 3.
                    const int k = ((run - 1) * engine::kRowCount + row - 1) % 10;
                    answer = static_cast<Answer>(k) == Answer::NoPageRank ? Answer::Good
                                                                          : static_cast<Answer>(k);
                    if (run == 1 && row == 11) {
                        answer = Answer::NoPageRank;
                    }
                }
                if (static_cast<int>(roleOf(row)) == refusedRole) {
                    answer = Answer::Refused;
                }
                answers_[index(run, row)] = answer;
            }
        }
    }

    Answer at(int run, int row) const { return answers_.at(index(run, row)); }

    bool refused(int run, Role role) const {
        for (int row = 1; row <= engine::kRowCount; ++row) {
            if (roleOf(row) == role && at(run, row) == Answer::Refused) {
                return true;
            }
        }
        return false;
    }

    static Role roleOf(int row) { return engine::queryRow(row).role; }

  private:
    static std::size_t index(int run, int row) {
        return static_cast<std::size_t>((run - 1) * engine::kRowCount + row - 1);
    }

    // Shares in a thousand; NoPageRank falls back to Good on rows other than 11.
    static Answer draw(std::mt19937& random, int row) {
        constexpr std::pair<unsigned, Answer> kShares[] = {
            {500, Answer::Good},       {60, Answer::ErrorStatus}, {120, Answer::Slow},
            {80, Answer::GarbageTail}, {40, Answer::NoPageRank},  {6, Answer::Stall},
            {70, Answer::Reset},       {40, Answer::Oversize},    {20, Answer::OversizeChunked},
            {64, Answer::Garbage},
        };
        unsigned roll = random() % 1000;
        for (const auto& [share, answer] : kShares) {
            if (roll < share) {
                return answer == Answer::NoPageRank && row != 11 ? Answer::Good : answer;
            }
            roll -= share;
        }
        return Answer::Good;
    }

    std::array<Answer, static_cast<std::size_t>(kRuns* engine::kRowCount)> answers_{};
};

// ---- what the stand-ins' pages carry -------------------------------------------------------

std::string domainOf(int run) {
    return "site" + std::to_string(run) + ".example";
}
std::string valueOf(int run, int row) {
    return std::to_string(run) + "," + std::to_string(100 + row);
}
std::string snapshotOf(int run) {
    return std::to_string(run) + "K2010-1-1";
}

// The PageRank lookup's no-value message.
const std::string kNoPageRankUtf8 =
    "\u8be5\u57df\u540d\u4e0d\u5b58\u5728,\u6216\u8005pr\u503c\u4e3a\u7a7a";

// ---- what the process holds ----------------------------------------------------------------

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The descriptor count once the stand-ins have closed every connection they accepted. A
// server closes a connection right after its answer, so wait (bounded) for the count to settle.
int settledDescriptors(const FakeSearchEngines& engines) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    engines.waitUntilAnswered(3s);
    int count = openDescriptors();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        const int again = openDescriptors();
        if (again == count) {
            break;
        }
        count = again;
    }
    return count;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // its allocator holds freed memory in quarantine
#else
constexpr bool kAddressSanitizer = false;
#endif

// ---- the soak ------------------------------------------------------------------------------

std::u16string utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The caption each label must hold after a run, from that run's mix.
std::array<std::u16string, engine::kResultCount> expectedCaptions(const Mix& mix, int run) {
    std::array<std::u16string, engine::kResultCount> captions;
    for (int row = 1; row <= engine::kRowCount; ++row) {
        const engine::QueryRow& query = engine::queryRow(row);
        const Answer kind = mix.at(run, row);
        std::u16string& caption = captions[static_cast<std::size_t>(query.result)];
        if (kind == Answer::NoPageRank) {
            caption = u"0";
        } else if (kindOf(kind).showsValue) {
            // Baidu's pages say "about" (U+7EA6) before the count, within the row's markers.
            caption = (query.role == Role::Baidu ? u"\u7EA6" : u"") + utf16(valueOf(run, row));
        }
    }
    if (kindOf(mix.at(run, 1)).showsValue) {
        captions[static_cast<std::size_t>(Result::BaiduSnapshotLine)] = utf16(snapshotOf(run));
    }
    return captions;
}

TEST(Soak, FiveHundredRunsThroughFaultsEndRightAndHoldNothing) {
    const Mix mix;
    FakeSearchEngines engines(soakLimits().maxBodyBytes);
    const test_support::RefusingPort refusing;
    const std::string refusedHost = refusing.host();

    // The window's captions: they keep what the last run showed.
    std::array<std::u16string, engine::kResultCount> captions;
    std::fill(captions.begin(), captions.end(), u"(before any run)");
    int groups = 0;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue> group) {
        ++groups;
        for (const engine::ResultValue& value : group) {
            captions[static_cast<std::size_t>(value.result)] = value.text;
        }
    };

    std::map<Answer, int> tally;
    long rssAfterWarmUp = 0;
    int fdsAfterWarmUp = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int run = 1; run <= kRuns; ++run) {
        engine::Settings settings = engines.settings();
        for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
            if (mix.refused(run, endpoint.role)) {
                settings.*endpoint.host = refusedHost;
            }
        }
        for (int row = 1; row <= engine::kRowCount; ++row) {
            engines.setFault(row, kindOf(mix.at(run, row)).fault);
        }
        engines.forgetEarlierRuns();  // the test's own records are no part of the figures
        engines.setTag(domainOf(run), std::to_string(run));
        engines.setPageRankText(mix.at(run, 11) == Answer::NoPageRank ? kNoPageRankUtf8 : "");

        groups = 0;
        engine::runQuery(utf16(domainOf(run)), settings, sink, fetchText);

        ASSERT_EQ(groups, 3) << "run " << run;
        const auto expected = expectedCaptions(mix, run);
        for (int label = 0; label < engine::kResultCount; ++label) {
            const auto index = static_cast<std::size_t>(label);
            ASSERT_EQ(captions[index], expected[index])
                << "run " << run << ", label " << engine::resultName(static_cast<Result>(label));
        }
        for (int row = 1; row <= engine::kRowCount; ++row) {
            ++tally[mix.at(run, row)];
        }
        if (run == kWarmRuns) {
            fdsAfterWarmUp = settledDescriptors(engines);
            rssAfterWarmUp = residentBytes();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int fdsAtEnd = settledDescriptors(engines);
    const long rssAtEnd = residentBytes();

    std::printf(
        "soak: %d runs in %.1f s; resident memory after run %d: %.1f MiB, after run %d: "
        "%.1f MiB; open descriptors %d and %d\n",
        kRuns, seconds, kWarmRuns, rssAfterWarmUp / 1048576.0, kRuns, rssAtEnd / 1048576.0,
        fdsAfterWarmUp, fdsAtEnd);
    std::printf("soak: answers");
    for (const auto& [kind, count] : tally) {
        std::printf(" %s %d;", kindOf(kind).name, count);
    }
    std::printf("\n");

    EXPECT_EQ(fdsAtEnd, fdsAfterWarmUp);
    if (!kAddressSanitizer) {
        EXPECT_LE(rssAtEnd - rssAfterWarmUp, kRssSlackBytes);
    }
}

}  // namespace
