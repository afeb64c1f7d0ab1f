// The query run's own fetch: each run on connections of its own.
#include <memory>
#include <utility>
#include <vector>

#include "engine/query/query.h"
#include "engine/request/fetch.h"

namespace engine {

FetchFunction fetchKeptForRun(ProxyLookup proxies) {
    return FetchFunction::perRun([proxies = std::move(proxies)](const std::vector<std::string>&) {
        // Shared by the copies of the run's fetch, and gone with the last of them.
        auto connections = std::make_shared<RunConnections>();
        return FetchFunction([connections, proxies](const std::string& url, std::stop_token stop) {
            return fetchPage(url, {.proxies = proxies, .connections = connections.get()},
                             std::move(stop));
        });
    });
}

}  // namespace engine
