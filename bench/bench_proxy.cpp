// A whole query run against the stand-in engines through a proxy on 127.0.0.1, the proxy found
// by the system's look-up (GNOME's settings naming an automatic configuration script, or the
// proxy itself, read by libproxy) beside the same proxy handed to the fetches as a fixed answer.
// The difference is what asking the system costs a run, its twelve look-ups asked as it starts
// (runFetchThroughSystemProxies). The benchmark makes its own desktop settings: a settings file of
// its own, no proxy variable.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/query/query.h"
#include "tests/engine/support/environment.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/recording_proxy.h"
#include "window/network/system_proxies.h"

namespace {

constexpr char16_t kDomain[] = u"example.com";

// The stand-ins, the proxy and the script that names it for each of their servers.
struct Network {
    test_support::FakeSearchEngines engines;
    test_support::RecordingProxy proxy;
    test_support::ProxyScript script{[this] {
        std::vector<std::pair<std::string, std::string>> answers;
        for (const engine::RoleHost& role : engine::kRoleHosts)
            answers.emplace_back(engines.settings().*role.host, "PROXY " + proxy.host());
        return answers;
    }()};
};

Network& network() {
    static Network* const made = [] {
        auto* made = new Network;
        made->engines.setTag("example.com", "7");
        return made;
    }();
    return *made;
}

void run(const engine::FetchFunction& fetch) {
    int filled = 0;
    engine::ResultSink sink([&](std::span<const engine::ResultValue> group) {
        for (const engine::ResultValue& value : group)
            filled += value.text.empty() ? 0 : 1;
    });
    engine::runQuery(kDomain, network().engines.settings(), sink, fetch);
    if (filled != engine::kResultCount)
        throw std::runtime_error("a run through the proxy left values empty");
}

void RunThroughTheSystemsProxy(benchmark::State& state) {
    const engine::FetchFunction fetch = runFetchThroughSystemProxies();
    for (auto _ : state)
        run(fetch);
}

void RunThroughAFixedProxy(benchmark::State& state) {
    const engine::ProxyLookup fixed = [choice = network().proxy.choice()](const std::string&) {
        return std::vector{choice};
    };
    // Each run on connections of its own, as the system's proxy's run is.
    const engine::FetchFunction fetch = engine::fetchKeptForRun(fixed);
    for (auto _ : state)
        run(fetch);
}

std::vector<std::string> rowUrls() {
    std::vector<std::string> urls;
    for (int row = 1; row <= engine::kRowCount; ++row)
        urls.push_back(engine::queryUrl(row, kDomain, network().engines.settings()));
    return urls;
}

// The twelve look-ups of a run alone, without the fetches: one after another, and asked ahead
// side by side as a run asks them.
void TwelveSystemLookUps(benchmark::State& state) {
    const std::vector<std::string> urls = rowUrls();
    for (auto _ : state) {
        for (const std::string& url : urls)
            benchmark::DoNotOptimize(systemProxiesFor(url));
    }
}

void TwelveSystemLookUpsAhead(benchmark::State& state) {
    const std::vector<std::string> urls = rowUrls();
    for (auto _ : state) {
        const SystemProxiesAhead ahead(urls, engine::HttpLimits{}.connectTimeout);
        for (const std::string& url : urls)
            benchmark::DoNotOptimize(ahead.lookup()(url));
    }
}

BENCHMARK(TwelveSystemLookUps)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TwelveSystemLookUpsAhead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RunThroughTheSystemsProxy)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RunThroughAFixedProxy)->Unit(benchmark::kMicrosecond)->UseRealTime();

// GNOME's settings in a file of the benchmark's own, set before the first look-up: the script, or
// with `fixed` the proxy itself.
void setDesktopProxy(const std::filesystem::path& home, bool fixed) {
    using test_support::setVariable;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        setVariable(name, std::nullopt);
    setVariable("XDG_CONFIG_HOME", home.string());
    setVariable("GSETTINGS_BACKEND", "keyfile");
    setVariable("XDG_CURRENT_DESKTOP", "GNOME");
    setVariable("DESKTOP_SESSION", "gnome");
    const std::string set = "gsettings set org.gnome.system.proxy";
    const std::vector<std::string> settings{
        set + " autoconfig-url '" + network().script.url() + "'",
        set + ".http host 127.0.0.1",
        set + ".http port " + std::to_string(network().proxy.choice().port),
        set + " ignore-hosts '[]'",
        set + (fixed ? " mode manual" : " mode auto"),
    };
    for (const std::string& setting : settings) {
        if (std::system(setting.c_str()) != 0)
            throw std::runtime_error("gsettings failed: " + setting);
    }
}

}  // namespace

// bench_proxy [--desktop-proxy=fixed] [Google Benchmark's options]: the desktop names the
// configuration script, or with --desktop-proxy=fixed the proxy itself.
int main(int argc, char* argv[]) {
    bool fixed = false;
    if (argc > 1 && std::string(argv[1]) == "--desktop-proxy=fixed") {
        fixed = true;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    QCoreApplication application(argc, argv);
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("bench_proxy." + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setDesktopProxy(home, fixed);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    // As the program ends (window/main.cpp): Qt's libproxy thread is left to the process's end.
    std::fflush(stdout);
    std::_Exit(0);
}
