// The request layer's edges against real servers on 127.0.0.1: where a Location may lead and how
// it goes out, what a redirection's own body costs, an answer in another protocol after one, and
// the limits a wait runs into (the exchange's, a look-up's, the headers').
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/support/environment.h"
#include "tests/engine/support/local_server.h"

namespace {

using engine::FetchError;
using engine::FetchFailure;
using engine::HttpLimits;
using namespace std::chrono_literals;
using namespace test_support;

// The outcome of one fetch: the page's text, or the failure's kind and words.
struct Outcome {
    std::optional<std::u16string> page;
    FetchFailure kind = FetchFailure::FetchFailed;
    std::string detail;
};

Outcome fetch(const std::string& url, const HttpLimits& limits,
              const engine::ProxyLookup& lookup = {}) {
    try {
        return {engine::fetchPage(url, {.limits = limits, .proxies = lookup}).text,
                FetchFailure::FetchFailed,
                {}};
    } catch (const FetchError& error) {
        return {std::nullopt, error.kind(), error.what()};
    }
}

std::string replaced(std::string text, std::string_view placeholder, const std::string& by) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size())) {
        text.replace(at, placeholder.size(), by);
    }
    return text;
}

// ---- where a Location leads -------------------------------------------------------------------

struct LocationCase {
    const char* name;
    std::string location;  // the Location header's value; $S stands for the server's host:port
    // The request target the server sees on the redirection's hop; none: nothing goes out.
    std::optional<std::string> followedTo;
    std::size_t redirectBodyBytes = 0;  // the redirection's own body, past the 1000 bytes' limit
    friend void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }
};

const LocationCase kLocationCases[] = {
    {"file", "file:///etc/hostname", std::nullopt},
    {"javascript", "javascript:alert(1)", std::nullopt},
    {"javascript_in_mixed_case", "JaVaScRiPt:location='http://$S/page'", std::nullopt},
    {"data", "data:text/html,<b>1</b>", std::nullopt},
    {"mailto_naming_the_server", "mailto:someone@$S", std::nullopt},
    {"ftp", "ftp://$S/page", std::nullopt},
    {"http_in_upper_case", "HTTP://$S/page", "/page"},
    {"http_in_mixed_case", "hTtP://$S/page?a=1", "/page?a=1"},
    {"absolute_with_a_blank", "http://$S/a b", "/a%20b"},
    {"relative_with_a_blank", "a b", "/a%20b"},
    {"raw_utf8", "/\xE4\xB8\xAD?q=\xE6\x96\x87", "/%E4%B8%AD?q=%E6%96%87"},
    {"escapes_kept_as_written", "/site%3Ax%zz", "/site%3Ax%zz"},
    {"scheme_relative", "//$S/page", "/page"},
    {"blanks_around_it", " \t/page ", "/page"},
    {"dot_segments", "/a/../b/./page", "/b/page"},
    {"fragment_is_not_sent", "/page#part", "/page"},
    {"backslashes_as_slashes", "\\\\$S\\page?a=\\", "/page?a=\\"},
    {"same_scheme_without_slashes", "http:page", "/page"},
    {"a_body_past_the_page_limit", "/page", "/page", 5000},
};

class Locations : public testing::TestWithParam<LocationCase> {};

TEST_P(Locations, AreFollowedAsABrowserFollowsThem) {
    const LocationCase& c = GetParam();
    std::mutex mutex;
    std::vector<std::string> targets;
    std::string location;
    RawSocketServer server([&](int socket) {
        const std::string head = readRequestHead(socket);
        const std::size_t space = head.find(' ');
        const std::string target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        if (target == "/start") {
            const std::string body(c.redirectBodyBytes, 'r');
            std::string answer;
            {
                const std::lock_guard lock(mutex);
                answer = "HTTP/1.1 302 Found\r\nLocation: " + location +
                         "\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body;
            }
            writeAll(socket, answer);
            return;
        }
        {
            const std::lock_guard lock(mutex);
            targets.push_back(target);
        }
        writeAll(socket,
                 "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\narrived");
    });
    {
        const std::lock_guard lock(mutex);
        location = replaced(c.location, "$S", server.host());
    }
    const Outcome outcome = fetch(server.url("/start"), HttpLimits{2s, 5s, 1000});
    const std::lock_guard lock(mutex);
    if (c.followedTo) {
        EXPECT_EQ(outcome.page, u"arrived") << outcome.detail;
        EXPECT_EQ(targets, std::vector<std::string>{*c.followedTo});
    } else {
        EXPECT_FALSE(outcome.page);
        EXPECT_EQ(outcome.kind, FetchFailure::RedirectNotAllowed) << outcome.detail;
        EXPECT_TRUE(targets.empty()) << targets.front();
        EXPECT_EQ(server.connectionCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Redirections, Locations, testing::ValuesIn(kLocationCases),
                         [](const auto& info) { return info.param.name; });

// A server that speaks another protocol gives the same broken answer whether a redirection led
// there or not: it is not the redirection that was not allowed.
TEST(Redirections, AnAnswerInAnotherProtocolAfterOneIsABrokenAnswer) {
    RawSocketServer other([](int socket) {
        readRequestHead(socket);
        writeAll(socket, "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
    });
    LocalHttpServer origin([&](httplib::Server& server) {
        server.Get("/start", [&](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(other.url("/page"));
        });
    });
    const HttpLimits limits{2s, 5s, 1000};
    const Outcome direct = fetch(other.url("/page"), limits);
    const Outcome redirected = fetch(origin.url("/start"), limits);
    EXPECT_FALSE(redirected.page);
    EXPECT_NE(redirected.kind, FetchFailure::RedirectNotAllowed) << redirected.detail;
    EXPECT_EQ(redirected.kind, direct.kind) << redirected.detail << " / " << direct.detail;
}

// ---- every wait inside its limit --------------------------------------------------------------

// The second hop runs out of what the first left of the exchange's limit: the detail names that
// limit, not the time the last hop had.
TEST(Limits, ATimeOutNamesTheLimitThatRanOut) {
    RawSocketServer server([](int socket) {
        const std::string head = readRequestHead(socket);
        if (head.starts_with("GET /start ")) {
            std::this_thread::sleep_for(600ms);
            writeAll(socket,
                     "HTTP/1.1 302 Found\r\nLocation: /stall\r\nContent-Length: 0\r\n"
                     "Connection: close\r\n\r\n");
            return;
        }
        waitForPeerClose(socket, 5s);
    });
    const Outcome outcome = fetch(server.url("/start"), HttpLimits{3s, 1s, 1000});
    EXPECT_EQ(outcome.kind, FetchFailure::ExchangeTimeout) << outcome.detail;
    EXPECT_NE(outcome.detail.find("1000 ms"), std::string::npos) << outcome.detail;
}

// A redirection to a server whose look-up never answers waits for what is left of the exchange's
// limit, not for a fresh connect limit.
TEST(Limits, ARedirectionsLookUpWaitsOnlyForWhatIsLeft) {
    std::vector<std::unique_ptr<ScopedVariable>> cleared;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        cleared.push_back(std::make_unique<ScopedVariable>(name, std::nullopt));
    }
    const RedirectToAnotherServer servers;
    const auto released = std::make_shared<std::promise<void>>();
    const std::shared_future<void> release = released->get_future().share();
    const std::string targetHost = servers.target.host();
    const engine::ProxyLookup lookup = [release, targetHost](const std::string& url) {
        if (url.find(targetHost) != std::string::npos) {
            release.wait();  // the target's look-up hangs until the test is over
        }
        return std::vector<engine::ProxyChoice>{};
    };
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = fetch(servers.origin.url("/here"), HttpLimits{5s, 1s, 1000}, lookup);
    const auto took = std::chrono::steady_clock::now() - started;
    released->set_value();
    EXPECT_FALSE(outcome.page);
    EXPECT_EQ(outcome.kind, FetchFailure::ProxyLookupFailed) << outcome.detail;
    EXPECT_LT(took, 2500ms);
}

// Headers past the bound libcurl keeps them within stop the answer with their own reason, the
// interim answers before it (100 Continue) counted with them, as libcurl counts them.
struct HeadersCase {
    const char* name;
    std::string headers;  // between the status line and the blank line
    std::size_t interimAnswers = 0;
    friend void PrintTo(const HeadersCase& c, std::ostream* os) { *os << c.name; }
};

std::string manyHeaderLines(std::size_t lines) {
    std::string headers;
    for (std::size_t line = 0; line < lines; ++line) {
        headers += "X-Filler-" + std::to_string(line) + ": " + std::string(100, 'h') + "\r\n";
    }
    return headers;
}

const HeadersCase kHeadersCases[] = {
    {"many_lines", manyHeaderLines(4000)},
    {"one_long_line", "Set-Cookie: a=" + std::string(200000, 'c') + "\r\n"},
    {"many_interim_answers", "", 40000},
};

class LargeHeaders : public testing::TestWithParam<HeadersCase> {};

TEST_P(LargeHeaders, HaveAReasonOfTheirOwn) {
    std::string answer;
    for (std::size_t interim = 0; interim < GetParam().interimAnswers; ++interim) {
        answer += "HTTP/1.1 100 Continue\r\n\r\n";
    }
    answer += "HTTP/1.1 200 OK\r\n" + GetParam().headers +
              "Content-Length: 2\r\nConnection: close\r\n\r\nok";
    RawSocketServer server([&](int socket) {
        readRequestHead(socket);
        writeAll(socket, answer);
    });
    const Outcome outcome = fetch(server.url("/page"), HttpLimits{2s, 5s, 1000});
    EXPECT_FALSE(outcome.page);
    EXPECT_EQ(outcome.kind, FetchFailure::HeadersTooLarge) << outcome.detail;
}

INSTANTIATE_TEST_SUITE_P(Headers, LargeHeaders, testing::ValuesIn(kHeadersCases),
                         [](const auto& info) { return info.param.name; });

TEST(Limits, HeadersWithinTheBoundStillGiveThePage) {
    const std::string answer = "HTTP/1.1 200 OK\r\n" + manyHeaderLines(300) +
                               "Content-Length: 2\r\nConnection: close\r\n\r\nok";
    RawSocketServer server([&](int socket) {
        readRequestHead(socket);
        writeAll(socket, answer);
    });
    EXPECT_EQ(fetch(server.url("/page"), HttpLimits{2s, 5s, 1000}).page, u"ok");
}

}  // namespace
