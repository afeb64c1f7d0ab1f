// A whole query run beside twelve bare libcurl GETs of the same twelve URLs, both against one
// local server that answers at once with pages prepared beforehand. The run's extra cost over
// the bare GETs is the request layer's set-up, the decoding, the stripping and the cuts.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/sample_pages.h"
#include "engine/query/query.h"
#include "engine/request/http_request.h"
#include "tests/engine/support/engine_pages.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"

namespace {

constexpr char16_t kDomain[] = u"example.com";

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// One GET on a new easy handle with libcurl's defaults, as a plain program would do it.
std::string bareGet(const std::string& url) {
    std::string body;
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    if (result != CURLE_OK) {
        throw std::runtime_error(curl_easy_strerror(result));
    }
    return body;
}

// The stand-in engines' twelve pages for kDomain, each followed by `fillerBytes` of further
// result markup in the page's own encoding, served by one bare server as whole responses.
class PreparedEngines {
  public:
    explicit PreparedEngines(std::size_t fillerBytes) {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        std::map<std::string, std::string> responses;
        for (int row = 1; row <= engine::kRowCount; ++row) {
            const std::string url = engine::queryUrl(row, kDomain, engines.settings());
            const bool utf8 = test_support::enginePage(row).charset == "utf-8";
            const std::string body = bareGet(url) + (utf8 ? bench::utf8Page(fillerBytes)
                                                          : bench::resultPage(fillerBytes));
            const std::string target = url.substr(url.find('/', 7));
            responses[target] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                body;
        }
        server_ = std::make_unique<test_support::RawSocketServer>(
            [responses = std::move(responses)](int socket) {
                const std::string head = test_support::readRequestHead(socket);
                const auto start = head.find(' ') + 1;
                const auto found =
                    responses.find(head.substr(start, head.find(' ', start) - start));
                test_support::writeAll(socket, found == responses.end()
                                                   ? "HTTP/1.1 404 Not Found\r\n\r\n"
                                                   : found->second);
            });
        const std::string host = server_->host();
        settings_ = engine::builtInSettings();
        for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
            settings_.*endpoint.host = host;
        }
        for (int row = 1; row <= engine::kRowCount; ++row) {
            urls_.push_back(engine::queryUrl(row, kDomain, settings_));
        }
    }

    const engine::Settings& settings() const { return settings_; }
    const std::vector<std::string>& urls() const { return urls_; }

  private:
    std::unique_ptr<test_support::RawSocketServer> server_;
    engine::Settings settings_;
    std::vector<std::string> urls_;
};

const PreparedEngines& prepared(std::size_t fillerBytes) {
    static std::map<std::size_t, std::unique_ptr<PreparedEngines>> byFiller;
    auto& slot = byFiller[fillerBytes];
    if (!slot) {
        slot = std::make_unique<PreparedEngines>(fillerBytes);
    }
    return *slot;
}

void QueryRun(benchmark::State& state) {
    const PreparedEngines& engines = prepared(static_cast<std::size_t>(state.range(0)));
    std::size_t shown = 0;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue> group) {
        for (const engine::ResultValue& value : group) {
            shown += value.text.size();
        }
    };
    for (auto _ : state) {
        engine::runQuery(kDomain, engines.settings(), sink);
    }
    benchmark::DoNotOptimize(shown);
    if (shown == 0) {
        state.SkipWithError("the run showed nothing");
    }
}

void BareCurlGets(benchmark::State& state) {
    const PreparedEngines& engines = prepared(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& url : engines.urls()) {
            bytes += bareGet(url).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}

// The same twelve GETs through the request layer alone, and through fetchPage (layer, decoding,
// stripping), to show where the run's cost beyond the bare GETs lies.
void LayerGets(benchmark::State& state) {
    const PreparedEngines& engines = prepared(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& url : engines.urls()) {
            engine::HttpRequest request;
            request.open("GET", url, false);
            request.send();
            bytes += request.responseBody().size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}

void FetchPageCalls(benchmark::State& state) {
    const PreparedEngines& engines = prepared(static_cast<std::size_t>(state.range(0)));
    std::size_t characters = 0;
    for (auto _ : state) {
        for (const std::string& url : engines.urls()) {
            characters += engine::fetchPage(url).text.size();
        }
    }
    benchmark::DoNotOptimize(characters);
}

// Page filler in bytes: bare stand-in pages, and pages of a size search engines send.
BENCHMARK(QueryRun)->Arg(0)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BareCurlGets)->Arg(0)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LayerGets)->Arg(0)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FetchPageCalls)->Arg(0)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
