// Connections kept for a run, against servers on 127.0.0.1 that count the connections they take:
// a run's rows on one server share its connection and the next run opens afresh; a kept
// connection its server has closed, in each way servers close them, is replaced without a
// failure; and a connection never serves a request on another route.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/request/run_connections.h"
#include "engine/query/query.h"
#include "tests/engine/support/environment.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/http_answers.h"
#include "tests/engine/support/local_server.h"

namespace {

using engine::FetchError;
using engine::HttpLimits;
using engine::ProxyChoice;
using engine::ProxyLookup;
using engine::RunConnections;
using namespace std::chrono_literals;
using namespace test_support;

const HttpLimits kLimits{2s, 10s, 1 << 20};
constexpr char16_t kDomain[] = u"example.com";

// Waits, at most `limit`, until `done` holds; true if it does.
template <typename Condition>
bool waitFor(Condition done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// How a server treats the first connection it takes, once its first answer has gone out on it.
enum class FirstConnection {
    KeptOpen,        // kept for the next request, as keep-alive keeps it
    ClosedWhenIdle,  // closed by the server right after the answer, its idle time-out run out
    SaysClose,       // the answer says "Connection: close"; the server waits for the client to go
    ResetOnReuse,    // the next request on it is met with a reset
    ClosedOnReuse,   // the next request on it is met with an orderly close, unanswered
};

// An HTTP/1.1 server that answers every request, as a server or as a proxy, with its own name
// (no blanks: page text has none), keeping each connection open for the next request (but its
// first as `first` says) until it has been idle for a second. It serves one connection at a time.
class NamingServer {
  public:
    explicit NamingServer(std::string name, FirstConnection first = FirstConnection::KeptOpen)
        : name_(std::move(name)), first_(first) {}

    std::string url(const std::string& target) const { return server_.url(target); }
    ProxyChoice asProxy() const { return {"http", "127.0.0.1", server_.port()}; }
    int connections() const { return server_.connectionCount(); }
    int closed() const { return server_.closedCount(); }
    int requests() const { return requests_.load(); }

  private:
    void serve(int socket) {
        const bool first = server_.connectionCount() == 1;
        for (int onThisConnection = 0;; ++onThisConnection) {
            if (readRequestHead(socket, 1s).empty()) {
                return;
            }
            ++requests_;
            if (first && onThisConnection == 1) {
                if (first_ == FirstConnection::ResetOnReuse) {
                    resetOnClose(socket);
                    return;
                }
                if (first_ == FirstConnection::ClosedOnReuse) {
                    return;
                }
            }
            const bool saysClose = first && first_ == FirstConnection::SaysClose;
            writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(name_.size()) +
                                 (saysClose ? "\r\nConnection: close" : "") + "\r\n\r\n" + name_);
            if (saysClose) {
                waitForPeerClose(socket);
                return;
            }
            if (first && first_ == FirstConnection::ClosedWhenIdle) {
                return;
            }
        }
    }

    const std::string name_;
    const FirstConnection first_;
    std::atomic<int> requests_{0};
    RawSocketServer server_{[this](int socket) { serve(socket); }};  // last: it stops first
};

std::u16string fetchOn(RunConnections& connections, const std::string& url,
                       const ProxyLookup& proxies = {}) {
    return engine::fetchPage(url,
                             {.limits = kLimits, .proxies = proxies, .connections = &connections})
        .text;
}

// No proxy variable of the test's session reaches the cases that do not set one.
class NoProxyVariables : public testing::Test {
  private:
    ProxyVariablesRemoved removed_;
};

// A run against stand-in engines that keep their connections: the values it shows, by label.
class KeptForTheRun : public NoProxyVariables {
  protected:
    KeptForTheRun() {
        engines_.setTag("example.com", "7");
        engines_.keepConnections(10s);
    }

    int filledValues(std::stop_source* stopAfterFirstGroup = nullptr) {
        int filled = 0;
        engine::ResultSink sink([&](std::span<const engine::ResultValue> group) {
            for (const engine::ResultValue& value : group) {
                filled += value.text.empty() ? 0 : 1;
            }
            if (stopAfterFirstGroup != nullptr) {
                stopAfterFirstGroup->request_stop();
            }
        });
        engine::runQuery(
            kDomain, engines_.settings(), sink, engine::fetchKeptForRun(),
            stopAfterFirstGroup != nullptr ? stopAfterFirstGroup->get_token() : std::stop_token{});
        return filled;
    }

    void expectConnectionsPerServer(int expected) {
        for (const engine::RoleHost& role : engine::kRoleHosts) {
            EXPECT_EQ(engines_.connectionCount(role.role), expected)
                << "server of " << engines_.settings().*role.host;
        }
    }

    FakeSearchEngines engines_;
};

TEST_F(KeptForTheRun, RowsOnOneServerShareItsConnection) {
    // Rows 1 and 6, 3 and 8, 4 and 9, 5 and 10, 11 and 12 ask the same server.
    EXPECT_EQ(filledValues(), engine::kResultCount);
    expectConnectionsPerServer(1);
    EXPECT_EQ(engines_.log().size(), static_cast<std::size_t>(engine::kRowCount));
}

TEST_F(KeptForTheRun, TheNextRunOpensAfresh) {
    ASSERT_EQ(filledValues(), engine::kResultCount);
    // Nothing of the run outlives it: each server sees its connection closed.
    EXPECT_TRUE(engines_.waitUntilAnswered(5s));
    EXPECT_EQ(filledValues(), engine::kResultCount);
    expectConnectionsPerServer(2);
    EXPECT_TRUE(engines_.waitUntilAnswered(5s));
}

TEST_F(KeptForTheRun, AnAbandonedRunClosesEveryConnection) {
    std::stop_source stop;
    EXPECT_EQ(filledValues(&stop), 5);
    // Rows 1 to 5 went out, nothing after; the five connections close with the run.
    EXPECT_EQ(engines_.log().size(), 5u);
    EXPECT_TRUE(engines_.waitUntilAnswered(5s));
}

struct ClosedCase {
    const char* name;
    FirstConnection first;
    int connections;  // that the server takes for the two fetches
    int requests;     // that reach it, those met with a close included
};

std::ostream& operator<<(std::ostream& out, const ClosedCase& c) {
    return out << c.name;
}

class KeptConnectionClosed : public NoProxyVariables,
                             public testing::WithParamInterface<ClosedCase> {};

// Two fetches from one server: the second goes out on the first's connection while it stands,
// and on a new one, once, when the server has closed it; both get their page.
TEST_P(KeptConnectionClosed, TheNextRequestGoesOutOnANewConnection) {
    const ClosedCase& c = GetParam();
    NamingServer server("served", c.first);
    {
        RunConnections connections;
        EXPECT_EQ(fetchOn(connections, server.url("/first")), u"served");
        if (c.first == FirstConnection::ClosedWhenIdle) {
            ASSERT_TRUE(waitFor([&] { return server.closed() == 1; }));
        }
        EXPECT_EQ(fetchOn(connections, server.url("/second")), u"served");
        EXPECT_EQ(server.connections(), c.connections);
        EXPECT_EQ(server.requests(), c.requests);
    }
    // And the connection that stands closes with the run's connections.
    EXPECT_TRUE(waitFor([&] { return server.closed() == server.connections(); }));
}

const ClosedCase kClosedCases[] = {
    {"kept_open", FirstConnection::KeptOpen, 1, 2},
    {"closed_when_idle", FirstConnection::ClosedWhenIdle, 2, 2},
    {"connection_close", FirstConnection::SaysClose, 2, 2},
    {"reset_on_reuse", FirstConnection::ResetOnReuse, 2, 3},
    {"closed_on_reuse", FirstConnection::ClosedOnReuse, 2, 3},
};

INSTANTIATE_TEST_SUITE_P(Closings, KeptConnectionClosed, testing::ValuesIn(kClosedCases),
                         [](const auto& info) { return std::string(info.param.name); });

class KeptPerRoute : public NoProxyVariables {};

// One server asked straight and through two proxies, twice over: each request is answered on its
// own route (the proxies answer with their own names), and each route keeps its one connection.
TEST_F(KeptPerRoute, AConnectionServesItsOwnRouteAlone) {
    NamingServer origin("origin");
    NamingServer first("first-proxy");
    NamingServer second("second-proxy");
    const ProxyLookup lookup = [&](const std::string& url) -> std::vector<ProxyChoice> {
        if (url.ends_with("/first")) {
            return {first.asProxy()};
        }
        if (url.ends_with("/second")) {
            return {second.asProxy()};
        }
        return {};  // straight to the server
    };
    RunConnections connections;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(fetchOn(connections, origin.url("/straight"), lookup), u"origin");
        EXPECT_EQ(fetchOn(connections, origin.url("/first"), lookup), u"first-proxy");
        EXPECT_EQ(fetchOn(connections, origin.url("/second"), lookup), u"second-proxy");
    }
    EXPECT_EQ(origin.connections(), 1);
    EXPECT_EQ(first.connections(), 1);
    EXPECT_EQ(second.connections(), 1);
}

// The same proxy named by the proxy variable (no sign-in) and by the system's look-up (answered
// with the user's own sign-in) is two routes: the second request does not go out on the first's
// connection.
TEST_F(KeptPerRoute, TheSameProxyWithAnotherSignInIsAnotherRoute) {
    NamingServer origin("origin");
    NamingServer proxy("proxy");
    const ProxyLookup lookup = [&](const std::string&) {
        return std::vector<ProxyChoice>{proxy.asProxy()};
    };
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.asProxy().port);
    RunConnections connections;
    {
        const ScopedVariable variable("http_proxy", proxyUrl);
        EXPECT_EQ(fetchOn(connections, origin.url("/page"), lookup), u"proxy");
    }
    EXPECT_EQ(fetchOn(connections, origin.url("/page"), lookup), u"proxy");
    EXPECT_EQ(proxy.connections(), 2);
    EXPECT_EQ(origin.connections(), 0);
}

// One proxy the system names with two sign-ins (one user's and another's) is two routes: a
// connection opened for one user's requests never carries the other's.
TEST_F(KeptPerRoute, OneProxyWithTwoUsersSignInsIsTwoRoutes) {
    NamingServer origin("origin");
    NamingServer proxy("proxy");
    const ProxyLookup lookup = [&](const std::string& url) {
        ProxyChoice choice = proxy.asProxy();
        choice.user = url.ends_with("/ann") ? "ann" : "bob";
        choice.password = "s3cret";
        return std::vector<ProxyChoice>{choice};
    };
    // Each user's requests in turn: the test proxy serves one connection at a time, so the
    // second user's waits for the first's to be closed when idle.
    RunConnections connections;
    for (const char* user : {"/ann", "/ann", "/bob", "/bob"}) {
        EXPECT_EQ(fetchOn(connections, origin.url(user), lookup), u"proxy");
    }
    EXPECT_EQ(proxy.connections(), 2);
    EXPECT_EQ(origin.connections(), 0);
}

// ---- what a server sends past its answer spoils no row ------------------------------------------

// What a misbehaving server, or proxy, sends after its answer to "/first", beyond that answer.
enum class Spoil {
    PastItsLength,  // the body goes on 2000 bytes past its Content-Length
    AnotherAnswer,  // the answer once more, unasked for (a proxy that sends one answer twice)
    BodyAfter204,   // the answer is a 204, which has no body, and a body follows
    BodyAfter304,   // the same after a 304
};

// An HTTP/1.1 server that answers each request with the last segment of its target's path
// ("/first" gives "first"), as a server or as a proxy, on connections it keeps open until they
// have been idle for a second, served side by side. Its answer to "/first" is spoiled as `spoil`
// says, with the spoiling bytes written `late` after the answer.
class SpoilingServer {
  public:
    SpoilingServer(Spoil spoil, std::chrono::milliseconds late) : spoil_(spoil), late_(late) {}

    std::string url(const std::string& target) const { return server_.url(target); }
    ProxyChoice asProxy() const { return {"http", "127.0.0.1", server_.port()}; }
    int connections() const { return server_.connectionCount(); }
    // Once the spoiling bytes have been written, and a moment for loopback to deliver them.
    bool waitUntilSpoiled() const {
        const bool sent = waitFor([this] { return spoiled_.load(); });
        std::this_thread::sleep_for(50ms);
        return sent;
    }

  private:
    static std::string answer(std::string_view status, const std::string& body) {
        return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/plain\r\n" +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    void serve(int socket) {
        for (;;) {
            const std::string head = readRequestHead(socket, 1s);
            if (head.empty()) {
                return;
            }
            const std::string target = requestTarget(head);
            const std::string name = target.substr(target.rfind('/') + 1);
            if (name != "first") {
                writeAll(socket, answer("200 OK", name));
                continue;
            }
            std::string spoiling;
            switch (spoil_) {
                case Spoil::PastItsLength:
                    writeAll(socket, answer("200 OK", name));
                    spoiling = std::string(2000, 'x');
                    break;
                case Spoil::AnotherAnswer:
                    writeAll(socket, answer("200 OK", name));
                    spoiling = answer("200 OK", name);
                    break;
                case Spoil::BodyAfter204:
                    writeAll(socket, "HTTP/1.1 204 No Content\r\n\r\n");
                    spoiling = "<p>spoiled</p>";
                    break;
                case Spoil::BodyAfter304:
                    writeAll(socket, "HTTP/1.1 304 Not Modified\r\n\r\n");
                    spoiling = "<p>spoiled</p>";
                    break;
            }
            std::this_thread::sleep_for(late_);
            writeAll(socket, spoiling);
            spoiled_ = true;
        }
    }

    const Spoil spoil_;
    const std::chrono::milliseconds late_;
    std::atomic<bool> spoiled_{false};
    RawSocketServer server_{[this](int socket) { serve(socket); },
                            RawSocketServer::Connections::SideBySide};  // last: it stops first
};

struct SpoilCase {
    const char* name;
    Spoil spoil;
    bool throughProxy;
    const char16_t* first;  // the first answer's page
    // How long after the answer the spoiling bytes follow: at once they may reach libcurl in the
    // same read as the answer's end.
    std::chrono::milliseconds late = 20ms;
};

std::ostream& operator<<(std::ostream& out, const SpoilCase& c) {
    return out << c.name;
}

class InputLeftWaiting : public NoProxyVariables, public testing::WithParamInterface<SpoilCase> {};

// The bytes past the first answer have arrived before the next request to the server: that
// request goes out on a new connection and gets its own page.
TEST_P(InputLeftWaiting, KeepsTheConnectionFromTheNextRequest) {
    const SpoilCase& c = GetParam();
    SpoilingServer server(c.spoil, c.late);
    const ProxyLookup lookup = [&](const std::string&) {
        return c.throughProxy ? std::vector<ProxyChoice>{server.asProxy()}
                              : std::vector<ProxyChoice>{};
    };
    const auto urlOf = [&](const std::string& target) {
        return c.throughProxy ? "http://server.example:8080" + target : server.url(target);
    };
    RunConnections connections;
    EXPECT_EQ(fetchOn(connections, urlOf("/first"), lookup), c.first);
    ASSERT_TRUE(server.waitUntilSpoiled());
    try {
        EXPECT_EQ(fetchOn(connections, urlOf("/second"), lookup), u"second");
    } catch (const FetchError& error) {
        ADD_FAILURE() << error.what();
    }
    // Bytes that came late waited on the connection, which was closed; libcurl may have read
    // those that came at once with the answer, and then dropped the bytes or the connection.
    if (c.late > 0ms) {
        EXPECT_EQ(server.connections(), 2);
    }
}

const SpoilCase kSpoilCases[] = {
    {"past_its_length", Spoil::PastItsLength, false, u"first"},
    {"another_answer", Spoil::AnotherAnswer, false, u"first"},
    {"body_after_204", Spoil::BodyAfter204, false, u""},
    {"body_after_304", Spoil::BodyAfter304, false, u""},
    {"past_its_length_through_a_proxy", Spoil::PastItsLength, true, u"first"},
    {"one_answer_twice_through_a_proxy", Spoil::AnotherAnswer, true, u"first"},
    {"body_after_204_through_a_proxy", Spoil::BodyAfter204, true, u""},
    {"body_after_304_through_a_proxy", Spoil::BodyAfter304, true, u""},
    {"past_its_length_at_once", Spoil::PastItsLength, false, u"first", 0ms},
    {"another_answer_at_once", Spoil::AnotherAnswer, false, u"first", 0ms},
    {"body_after_204_at_once", Spoil::BodyAfter204, false, u"", 0ms},
    {"body_after_304_at_once", Spoil::BodyAfter304, false, u"", 0ms},
};

INSTANTIATE_TEST_SUITE_P(Spoils, InputLeftWaiting, testing::ValuesIn(kSpoilCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two routes that differ in one field, and only there: each has connections of its own.
struct RoutePairCase {
    const char* name;
    engine::ProxyRoute one;
    engine::ProxyRoute other;
};

std::ostream& operator<<(std::ostream& out, const RoutePairCase& c) {
    return out << c.name;
}

const std::string kProxy = "http://127.0.0.1:3128";

const RoutePairCase kRoutePairCases[] = {
    {"direct_and_a_proxy", {}, {kProxy, "127.0.0.1:3128"}},
    {"two_proxies", {kProxy, "127.0.0.1:3128"}, {"http://127.0.0.1:3129", "127.0.0.1:3129"}},
    {"with_and_without_the_users_own",
     {kProxy, "127.0.0.1:3128"},
     {kProxy, "127.0.0.1:3128", true}},
    {"a_password_that_spells_the_users_own",
     {kProxy, "", false, "u", "p, signed in as the user"},
     {kProxy, "", true, "u", "p"}},
    {"the_colon_in_the_user_or_the_password",
     {kProxy, "", true, "u:p", "x"},
     {kProxy, "", true, "u", "p:x"}},
    {"a_user_without_and_a_password_without",
     {kProxy, "", true, "u", ""},
     {kProxy, "", true, "", "u"}},
};

class RouteKeys : public testing::TestWithParam<RoutePairCase> {};

TEST_P(RouteKeys, KeepConnectionsApart) {
    const RoutePairCase& c = GetParam();
    RunConnections connections;
    const engine::Server server = engine::serverOf("http://example.com/");
    engine::ServerConnections& one = connections.routes().forServer(c.one, server);
    EXPECT_EQ(&connections.routes().forServer(c.one, server), &one);
    EXPECT_NE(&connections.routes().forServer(c.other, server), &one);
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteKeys, testing::ValuesIn(kRoutePairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A server is its scheme, host and port, whatever else its URL holds.
TEST(Servers, AreTheirSchemeHostAndPort) {
    EXPECT_EQ(engine::serverOf("HTTP://Example.COM/a?b#c"),
              engine::serverOf("http://example.com:80/"));
    EXPECT_NE(engine::serverOf("http://example.com/"), engine::serverOf("https://example.com/"));
    EXPECT_NE(engine::serverOf("http://example.com/"),
              engine::serverOf("http://example.com:8080/"));
    EXPECT_NE(engine::serverOf("http://example.com/"), engine::serverOf("http://example.org/"));
}

class KeptPerServer : public NoProxyVariables {};

// Through one proxy, each server's rows have a connection of their own: a proxy that sends one
// server's answer twice, late, spoils no other server's row, and that server's next row (once the
// second answer is there) goes out on a new connection.
TEST_F(KeptPerServer, OneServersBytesSpoilNoOtherServersRow) {
    SpoilingServer proxy(Spoil::AnotherAnswer, 300ms);
    const ProxyLookup lookup = [&](const std::string&) {
        return std::vector<ProxyChoice>{proxy.asProxy()};
    };
    RunConnections connections;
    EXPECT_EQ(fetchOn(connections, "http://one.example/first", lookup), u"first");
    EXPECT_EQ(fetchOn(connections, "http://two.example/second", lookup), u"second");
    EXPECT_EQ(fetchOn(connections, "http://two.example/third", lookup), u"third");
    ASSERT_TRUE(proxy.waitUntilSpoiled());
    EXPECT_EQ(fetchOn(connections, "http://one.example/fourth", lookup), u"fourth");
    EXPECT_EQ(proxy.connections(), 3);
}

}  // namespace
