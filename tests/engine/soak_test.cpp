// Five hundred query runs in one process: the real run, the real request layer, decoding and
// cut, against a server on 127.0.0.1 that answers each row with a good page, a slow one, an
// error status, a stall past the time limit, a reset, an oversize body, garbage, or not at all.
// Every run must end with every label showing what that run's mix calls for, and the process
// must hold no more descriptors, and not much more memory, after the last run than after the
// tenth.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "engine/http_request.h"
#include "engine/query.h"
#include "engine/settings.h"
#include "tests/engine/support/engine_pages.h"
#include "tests/engine/support/local_server.h"
#include "tests/engine/support/query_routing.h"

namespace {

using engine::Label;
using engine::Role;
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

// getdata itself, with the limits above.
std::u16string fetchPage(const std::string& url, std::stop_token stop) {
    return engine::getdataWithin(url, soakLimits(), std::move(stop));
}

// ---- the mix -------------------------------------------------------------------------------

enum class Answer {
    Good,             // the page at once, with its length
    ErrorStatus,      // the page with status 500
    Slow,             // the page in chunks with pauses, well inside the time limit
    GarbageTail,      // the page followed by random bytes
    NoPageRank,       // row 11 only: the lookup's no-value message, shown as "0"
    Stall,            // the head and a piece, then silence past the time limit
    Reset,            // a piece of the announced body, then a TCP reset
    Oversize,         // a length over the body limit, and that many bytes
    OversizeChunked,  // chunks without end past the body limit
    Garbage,          // random bytes where a status line belongs
    Refused,          // the role's host has no listener
};
constexpr int kAnswerKinds = 11;

bool showsValue(Answer answer) {
    return answer == Answer::Good || answer == Answer::ErrorStatus || answer == Answer::Slow ||
           answer == Answer::GarbageTail || answer == Answer::NoPageRank;
}

const char* answerName(Answer answer) {
    constexpr std::array<const char*, kAnswerKinds> names{
        "good",     "error status",     "slow",    "garbage tail", "no PageRank", "stall", "reset",
        "oversize", "oversize chunked", "garbage", "refused"};
    return names[static_cast<std::size_t>(answer)];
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

    static Role roleOf(int row) {
        return engine::queryTable()[static_cast<std::size_t>(row - 1)].role;
    }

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

// ---- pages ---------------------------------------------------------------------------------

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

// Row `row`'s page for run `run`, as its engine sends it.
std::string pageBody(int run, int row, Answer answer) {
    const std::string value = answer == Answer::NoPageRank ? kNoPageRankUtf8 : valueOf(run, row);
    return test_support::enginePage(row).body(value, domainOf(run), std::to_string(run));
}

std::string randomBytes(int run, int row, std::size_t count) {
    std::mt19937 random(static_cast<unsigned>(run * 100 + row));
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// ---- the server ----------------------------------------------------------------------------

// The row and run a request target belongs to: its query row, then the run number out of
// "site<run>.example".
bool parseTarget(const std::string& target, int& run, int& row) {
    const engine::QueryRow* query = test_support::rowOfTarget(target);
    if (query == nullptr) {
        return false;
    }
    const std::string domain = target.substr(query->prefix.size());
    if (!domain.starts_with("site")) {
        return false;
    }
    row = query->number;
    run = std::atoi(domain.c_str() + 4);
    return run >= 1 && run <= kRuns;
}

std::string targetOf(const std::string& head) {
    const std::size_t from = head.find(' ');
    const std::size_t to = head.find(' ', from + 1);
    return from == std::string::npos || to == std::string::npos
               ? std::string()
               : head.substr(from + 1, to - from - 1);
}

std::string withLength(std::string_view status, const std::string& body) {
    return "HTTP/1.1 " + std::string(status) +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string chunk(std::string_view data) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + std::string(data) + "\r\n";
}

void answer(int socket, const Mix& mix) {
    using test_support::writeAll;
    int run = 0;
    int row = 0;
    if (!parseTarget(targetOf(test_support::readRequestHead(socket)), run, row)) {
        writeAll(socket, withLength("404 Not Found", "no such row"));
        return;
    }
    const Answer kind = mix.at(run, row);
    const std::size_t overLimit = soakLimits().maxBodyBytes + 4096;
    switch (kind) {
        case Answer::Good:
        case Answer::NoPageRank:
            writeAll(socket, withLength("200 OK", pageBody(run, row, kind)));
            return;
        case Answer::ErrorStatus:
            writeAll(socket, withLength("500 Internal Server Error", pageBody(run, row, kind)));
            return;
        case Answer::GarbageTail:
            writeAll(socket,
                     withLength("200 OK", pageBody(run, row, kind) + randomBytes(run, row, 2048)));
            return;
        case Answer::Slow: {
            const std::string body = pageBody(run, row, kind);
            writeAll(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            const std::size_t third = body.size() / 3 + 1;
            for (std::size_t at = 0; at < body.size(); at += third) {
                std::this_thread::sleep_for(3ms);
                writeAll(socket, chunk(std::string_view(body).substr(at, third)));
            }
            writeAll(socket, "0\r\n\r\n");
            return;
        }
        case Answer::Stall: {
            const std::string body = pageBody(run, row, kind);
            writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + body.substr(0, body.size() / 2));
            test_support::waitForPeerClose(socket, 3s);
            return;
        }
        case Answer::Reset: {
            const std::string body = pageBody(run, row, kind);
            writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + body.substr(0, body.size() / 2));
            std::this_thread::sleep_for(2ms);
            test_support::resetOnClose(socket);
            return;
        }
        case Answer::Oversize:
            writeAll(socket,
                     withLength("200 OK", pageBody(run, row, kind) + std::string(overLimit, 'x')));
            return;
        case Answer::OversizeChunked: {
            writeAll(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                 chunk(pageBody(run, row, kind)));
            const std::string filler = chunk(std::string(8192, 'x'));
            for (std::size_t sent = 0; sent < overLimit; sent += 8192) {
                writeAll(socket, filler);
            }
            return;  // closed without the last chunk
        }
        case Answer::Garbage: {
            std::string bytes = randomBytes(run, row, 1500);
            bytes[0] = '\x01';  // never the start of a status line
            writeAll(socket, bytes);
            return;
        }
        case Answer::Refused:
            return;  // never reached: a refused role's host has no listener
    }
}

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

// The descriptor count once the server has closed every connection it accepted. The server
// closes a connection right after its answer returns, so wait (bounded) for the count to settle.
int settledDescriptors(const test_support::RawSocketServer& server,
                       const std::atomic<int>& answered) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (answered.load() < server.connectionCount() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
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
std::array<std::u16string, engine::kLabelCount> expectedCaptions(const Mix& mix, int run) {
    std::array<std::u16string, engine::kLabelCount> captions;
    for (const engine::QueryRow& query : engine::queryTable()) {
        const Answer kind = mix.at(run, query.number);
        std::u16string& caption = captions[static_cast<std::size_t>(query.label)];
        if (kind == Answer::NoPageRank) {
            caption = u"0";
        } else if (showsValue(kind)) {
            // Baidu's pages say "about" (U+7EA6) before the count, within the row's markers.
            caption =
                (query.role == Role::Baidu ? u"\u7EA6" : u"") + utf16(valueOf(run, query.number));
        }
    }
    if (showsValue(mix.at(run, 1))) {
        captions[static_cast<std::size_t>(Label::bl_kz)] = utf16(snapshotOf(run));
    }
    return captions;
}

TEST(Soak, FiveHundredRunsThroughFaultsEndRightAndHoldNothing) {
    const Mix mix;
    std::atomic<int> answered{0};
    test_support::RawSocketServer server([&](int socket) {
        answer(socket, mix);
        ++answered;
    });
    const test_support::RefusingPort refusing;
    const std::string refusedHost = refusing.host();

    // The window's captions: they keep what the last run showed.
    std::array<std::u16string, engine::kLabelCount> captions;
    std::fill(captions.begin(), captions.end(), u"(before any run)");
    int groups = 0;
    const engine::ResultSink sink = [&](std::span<const engine::LabelValue> group) {
        ++groups;
        for (const engine::LabelValue& value : group) {
            captions[static_cast<std::size_t>(value.label)] = value.text;
        }
    };

    std::map<Answer, int> tally;
    long rssAfterWarmUp = 0;
    int fdsAfterWarmUp = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int run = 1; run <= kRuns; ++run) {
        engine::Settings settings = engine::builtInSettings();
        const auto hostFor = [&](Role role) {
            return mix.refused(run, role) ? refusedHost : server.host();
        };
        settings.hostBaidu = hostFor(Role::Baidu);
        settings.hostGoogleHk = hostFor(Role::GoogleHk);
        settings.hostGoogleCn = hostFor(Role::GoogleCn);
        settings.hostYahooCn = hostFor(Role::YahooCn);
        settings.hostSogou = hostFor(Role::Sogou);
        settings.hostSoso = hostFor(Role::Soso);
        settings.hostWebmasterTools = hostFor(Role::WebmasterTools);

        groups = 0;
        engine::runQuery(utf16(domainOf(run)), settings, sink, fetchPage);

        ASSERT_EQ(groups, 3) << "run " << run;
        const auto expected = expectedCaptions(mix, run);
        for (int label = 0; label < engine::kLabelCount; ++label) {
            const auto index = static_cast<std::size_t>(label);
            ASSERT_EQ(captions[index], expected[index])
                << "run " << run << ", label " << engine::labelName(static_cast<Label>(label));
        }
        for (int row = 1; row <= engine::kRowCount; ++row) {
            ++tally[mix.at(run, row)];
        }
        if (run == kWarmRuns) {
            fdsAfterWarmUp = settledDescriptors(server, answered);
            rssAfterWarmUp = residentBytes();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int fdsAtEnd = settledDescriptors(server, answered);
    const long rssAtEnd = residentBytes();

    std::printf(
        "soak: %d runs in %.1f s; resident memory after run %d: %.1f MiB, after run %d: "
        "%.1f MiB; open descriptors %d and %d\n",
        kRuns, seconds, kWarmRuns, rssAfterWarmUp / 1048576.0, kRuns, rssAtEnd / 1048576.0,
        fdsAfterWarmUp, fdsAtEnd);
    std::printf("soak: answers");
    for (const auto& [kind, count] : tally) {
        std::printf(" %s %d;", answerName(kind), count);
    }
    std::printf("\n");

    EXPECT_EQ(fdsAtEnd, fdsAfterWarmUp);
    if (!kAddressSanitizer) {
        EXPECT_LE(rssAtEnd - rssAfterWarmUp, kRssSlackBytes);
    }
}

}  // namespace
