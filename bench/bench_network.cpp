// A whole query run across a network's latency: the stand-in engines, which keep each connection
// for its client's next request as servers do, each behind a relay that adds the round trip given
// (latency_relay.h). Over http, and over http answered by a redirect to https on the same host, as
// today's engines answer. Beside the run's time stand its connections, as the relays count them,
// and the floor: the time of one connection per server, one round trip for it, one for each TLS
// handshake (TLS 1.3) and one for each request.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/latency_relay.h"
#include "bench/private_trust.h"
#include "engine/query/query.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/tls_server.h"

namespace {

using namespace std::chrono_literals;

constexpr char16_t kDomain[] = u"example.com";
constexpr auto kServersKeepFor = 30s;  // the stand-ins' keep-alive

std::optional<std::filesystem::path> ownStore;  // the trusted store, when there is one
std::string noStoreReason;

int portOf(const std::string& host) {
    return std::stoi(host.substr(host.rfind(':') + 1));
}

// The stand-ins of every role behind relays, and the settings that send a run through them.
class DelayedNetwork {
  public:
    DelayedNetwork(std::chrono::milliseconds roundTrip, bool redirectToHttps)
        : roundTrip_(roundTrip), settings_(engine::builtInSettings()) {
        pages_.setTag("example.com", "7");
        pages_.keepConnections(kServersKeepFor);
        if (!redirectToHttps) {
            for (const engine::RoleHost& role : engine::kRoleHosts) {
                settings_.*role.host = relayTo(portOf(pages_.settings().*role.host));
            }
            return;
        }
        // Each role's pages over https, and its http server answering each row with a redirect
        // to the same target there.
        redirects_ = std::make_unique<test_support::FakeSearchEngines>();
        redirects_->keepConnections(kServersKeepFor);
        std::map<engine::Role, std::string> httpsHosts;
        std::string store;
        for (const engine::RoleHost& role : engine::kRoleHosts) {
            auto& front = fronts_.emplace_back(
                std::make_unique<test_support::TlsFront>(portOf(pages_.settings().*role.host)));
            store += front->certificatePem();
            httpsHosts[role.role] = relayTo(front->port());
            settings_.*role.host = relayTo(portOf(redirects_->settings().*role.host));
        }
        if (ownStore) {
            std::ofstream(*ownStore / "ca-certificates.crt") << store;
        }
        for (int row = 1; row <= engine::kRowCount; ++row) {
            const std::string url = engine::queryUrl(row, kDomain, settings_);
            redirects_->setFault(row, test_support::Fault::Redirect);
            redirects_->setRedirect(row, "https://" + httpsHosts[engine::queryRow(row).role] +
                                             url.substr(url.find('/', 7)));
        }
    }

    const engine::Settings& settings() const { return settings_; }

    int connections() const {
        int count = 0;
        for (const auto& relay : relays_) {
            count += relay->connectionCount();
        }
        return count;
    }

    // Where the servers' logs stand: a run's requests are those logged after.
    struct LogMark {
        std::size_t pages = 0;
        std::size_t redirects = 0;
    };
    LogMark mark() const {
        return {pages_.log().size(), redirects_ ? redirects_->log().size() : 0};
    }

    // The requests since `mark`, and their floor: one round trip for each distinct server's
    // connection, each https server's handshake and each request.
    std::size_t requestsSince(const LogMark& mark) const {
        const LogMark now = this->mark();
        return now.pages - mark.pages + now.redirects - mark.redirects;
    }
    std::chrono::duration<double> floorSince(const LogMark& mark) const {
        std::set<std::string> servers;
        std::size_t handshakes = 0;
        const auto count = [&](const test_support::RequestLog& log, std::size_t from, bool tls) {
            const std::vector<std::string> entries = log.entries();
            for (std::size_t at = from; at < entries.size(); ++at) {
                const std::string& url = entries[at];  // "http://" + Host + target
                if (servers.insert(url.substr(7, url.find('/', 7) - 7)).second && tls) {
                    ++handshakes;
                }
            }
        };
        count(pages_.log(), mark.pages, redirects_ != nullptr);
        if (redirects_) {
            count(redirects_->log(), mark.redirects, false);
        }
        const double roundTrips =
            static_cast<double>(servers.size() + handshakes + requestsSince(mark));
        return roundTrips * std::chrono::duration<double>(roundTrip_);
    }

  private:
    std::string relayTo(int port) {
        return relays_.emplace_back(std::make_unique<bench::LatencyRelay>(port, roundTrip_))
            ->host();
    }

    const std::chrono::milliseconds roundTrip_;
    test_support::FakeSearchEngines pages_;
    std::unique_ptr<test_support::FakeSearchEngines> redirects_;
    std::vector<std::unique_ptr<test_support::TlsFront>> fronts_;
    std::vector<std::unique_ptr<bench::LatencyRelay>> relays_;  // last: they stop first
    engine::Settings settings_;
};

void runAcross(benchmark::State& state, bool redirectToHttps) {
    if (redirectToHttps && !ownStore) {
        state.SkipWithError(("https cannot be trusted here: " + noStoreReason).c_str());
        return;
    }
    const DelayedNetwork network(std::chrono::milliseconds(state.range(0)), redirectToHttps);
    int filled = 0;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue> group) {
        for (const engine::ResultValue& value : group) {
            filled += value.text.empty() ? 0 : 1;
        }
    };
    std::chrono::duration<double> spent{};
    std::chrono::duration<double> floor{};
    int connections = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        const int connectionsBefore = network.connections();
        const DelayedNetwork::LogMark before = network.mark();
        filled = 0;
        const auto start = std::chrono::steady_clock::now();
        engine::runQuery(kDomain, network.settings(), sink);
        spent += std::chrono::steady_clock::now() - start;
        if (filled != engine::kResultCount) {
            state.SkipWithError("a run across the relays left values empty");
            return;
        }
        connections += network.connections() - connectionsBefore;
        requests += network.requestsSince(before);
        floor += network.floorSince(before);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["connections"] = connections / runs;
    state.counters["requests"] = static_cast<double>(requests) / runs;
    state.counters["floor_ms"] = floor.count() * 1000 / runs;
    state.counters["x_floor"] = spent / floor;
}

void RunOverHttp(benchmark::State& state) {
    runAcross(state, false);
}

void RunOverHttpRedirectedToHttps(benchmark::State& state) {
    runAcross(state, true);
}

// The round trip in milliseconds. A run takes seconds: a few runs make the figure.
BENCHMARK(RunOverHttp)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RunOverHttpRedirectedToHttps)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char* argv[]) {
    // Before any thread: the namespace is the process's only while it has one thread.
    ownStore = bench::trustOwnStoreOnly(noStoreReason);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ownStore) {
        std::filesystem::remove_all(*ownStore);
    }
    return 0;
}
