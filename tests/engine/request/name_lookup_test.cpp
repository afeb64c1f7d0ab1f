// A name look-up that hangs costs a fetch its connect limit, not the system resolver's own wait:
// a DNS server of the test's own on 127.0.0.1 that takes every query and answers none, with the
// system's resolver pointed at it (private_resolver.cpp). Skipped where that cannot be set up.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/support/environment.h"

namespace {

using engine::FetchError;
using engine::FetchFailure;
using namespace std::chrono_literals;

// A DNS server on 127.0.0.1:53 (UDP) that reads every query and answers none.
class SilentDnsServer {
  public:
    SilentDnsServer() {
        socket_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (socket_ < 0 ||
            bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        thread_ = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                pollfd waiting{socket_, POLLIN, 0};
                if (poll(&waiting, 1, 50) > 0) {
                    char query[512];
                    if (recv(socket_, query, sizeof query, 0) > 0) {
                        ++queries_;
                    }
                }
            }
        });
    }
    ~SilentDnsServer() {
        thread_ = {};
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    bool listening() const { return thread_.joinable(); }
    int queries() const { return queries_.load(); }

  private:
    int socket_ = -1;
    std::atomic<int> queries_{0};
    std::jthread thread_;
};

struct LookUpCase {
    const char* name;
    bool throughProxy;  // the proxy's name is the one looked up
    bool stopped;       // a stop is requested 200 ms in
    FetchFailure kind;
    std::string inDetail;
    friend void PrintTo(const LookUpCase& c, std::ostream* os) { *os << c.name; }
};

const LookUpCase kLookUpCases[] = {
    {"the_servers_name", false, false, FetchFailure::ConnectTimeout, "connect limit of 500 ms"},
    {"a_proxys_name", true, false, FetchFailure::ProxyUnreachable, "connect limit of 500 ms"},
    {"stopped_while_it_hangs", false, true, FetchFailure::FetchFailed, "stopped"},
};

// What was missing, in the one line by which CTest tells a skip from a failure.
std::string cannotSetUp(const std::string& what) {
    std::printf("Cannot set up: %s\n", what.c_str());
    std::fflush(stdout);
    return what;
}

class HungResolver : public testing::TestWithParam<LookUpCase> {};

TEST_P(HungResolver, CostsTheFetchNoMoreThanItsLimit) {
    const LookUpCase& c = GetParam();
    SilentDnsServer dns;
    if (!dns.listening()) {
        GTEST_SKIP() << cannotSetUp(
            "port 53 on 127.0.0.1 cannot be taken: the test runs only in a network namespace of "
            "its own, under private_resolver");
    }
    std::vector<std::unique_ptr<test_support::ScopedVariable>> cleared;
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        cleared.push_back(std::make_unique<test_support::ScopedVariable>(name, std::nullopt));
    }
    const engine::ProxyLookup lookup = c.throughProxy ? engine::ProxyLookup([](const std::string&) {
        return std::vector<engine::ProxyChoice>{{"http", "proxy.office.example", 3128}};
    })
                                                      : engine::ProxyLookup();
    std::stop_source stop;
    std::jthread stopper;
    if (c.stopped) {
        stopper = std::jthread([&stop] {
            std::this_thread::sleep_for(200ms);
            stop.request_stop();
        });
    }
    const engine::HttpLimits limits{500ms, 1s, 1000};
    const auto started = std::chrono::steady_clock::now();
    std::optional<FetchError> failure;
    try {
        engine::fetchPage("http://engine.example/page", {.limits = limits, .proxies = lookup},
                          stop.get_token());
    } catch (const FetchError& error) {
        failure = error;
    }
    const auto took = std::chrono::steady_clock::now() - started;
    if (dns.queries() == 0) {
        GTEST_SKIP() << cannotSetUp(
            "the system's resolver never asked 127.0.0.1 (hosts without dns in nsswitch.conf?)");
    }
    ASSERT_TRUE(failure) << "a name no server answers for gave a page";
    EXPECT_EQ(failure->kind(), c.kind) << failure->what();
    EXPECT_NE(std::string(failure->what()).find(c.inDetail), std::string::npos) << failure->what();
    // The resolver waits 4 s for its one attempt; the fetch gives up at its limit.
    EXPECT_LT(took, c.stopped ? 700ms : 1200ms);
}

INSTANTIATE_TEST_SUITE_P(NameLookUps, HungResolver, testing::ValuesIn(kLookUpCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
