#include "engine/fetch.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/internal/http_request.h"
#include "engine/page_text.h"
#include "engine/query.h"

namespace engine {

std::u16string getdata(const std::string& url, std::stop_token stop) {
    return getdataWithin(url, HttpLimits{}, std::move(stop));
}

std::u16string getdataWithin(const std::string& url, const HttpLimits& limits,
                             std::stop_token stop) {
    return fetchPageWithin(url, limits, std::move(stop)).text;
}

FetchedPage fetchPage(const std::string& url, std::stop_token stop) {
    return fetchPageWithin(url, HttpLimits{}, std::move(stop));
}

FetchedPage fetchPageWithin(const std::string& url, const HttpLimits& limits,
                            std::stop_token stop) {
    return fetchPageThroughWithin({}, url, limits, std::move(stop));
}

FetchedPage fetchPageThrough(const ProxyLookup& proxies, const std::string& url,
                             std::stop_token stop) {
    return fetchPageThroughWithin(proxies, url, HttpLimits{}, std::move(stop));
}

FetchedPage fetchPageThroughWithin(const ProxyLookup& proxies, const std::string& url,
                                   const HttpLimits& limits, std::stop_token stop) {
    RunConnections connections;  // this fetch's alone
    return fetchPageKept(connections, proxies, url, limits, std::move(stop));
}

FetchFunction fetchKeptForRun(ProxyLookup proxies) {
    return FetchFunction::perRun([proxies = std::move(proxies)](const std::vector<std::string>&) {
        // Shared by the copies of the run's fetch, and gone with the last of them.
        auto connections = std::make_shared<RunConnections>();
        return FetchFunction([connections, proxies](const std::string& url, std::stop_token stop) {
            return fetchPageKept(*connections, proxies, url, HttpLimits{}, std::move(stop));
        });
    });
}

FetchedPage fetchPageKept(RunConnections& connections, const ProxyLookup& proxies,
                          const std::string& url, const HttpLimits& limits, std::stop_token stop) {
    HttpRequest request(limits, proxies, &connections);
    request.open("GET", url, false);
    request.send(std::move(stop));
    // The body decoded with decodeCp936 and stripped with strStrip, done in one pass: the same
    // text without the decoded page in between.
    return FetchedPage{decodeCp936Stripped(request.responseBody()), request.status(),
                       request.redirects()};
}

}  // namespace engine
