#include "engine/request/run_connections.h"

#include <memory>
#include <string>

#include "engine/request/fetch.h"
#include "engine/request/libcurl.h"

namespace engine {

namespace {

// Connections one route keeps at most. libcurl's own bound (four per transfer in the handle) would
// close the first servers' connections before their second rows; a run asks twelve rows, each
// sent on at most ten times.
constexpr long kMostKeptPerRoute = 64;

}  // namespace

std::string routeKey(const ProxyRoute& route) {
    // The sign-in is part of the way out: a connection signed in for one user never serves
    // another. The key is never shown.
    std::string key = route.curlProxy.empty() ? "direct" : "proxy " + route.curlProxy;
    if (!route.user.empty() || !route.password.empty()) {
        key += ", signed in with " + std::to_string(route.user.size()) + ":" + route.user + ":" +
               route.password;
    }
    if (route.signInAsUser) {
        key += ", signed in as the user";
    }
    return key;
}

RunConnections::RunConnections() : routes_(std::make_unique<Routes>()) {}

RunConnections::~RunConnections() = default;

void RunConnections::Routes::MultiHandleDeleter::operator()(CURLM* multi) const {
    libcurl().multi_cleanup(multi);  // closes the connections it holds
}

void RunConnections::Routes::ShareDeleter::operator()(CURLSH* share) const {
    libcurl().share_cleanup(share);
}

RouteConnections RunConnections::Routes::forRoute(const ProxyRoute& route) {
    const std::string key = routeKey(route);
    if (const auto found = byRoute_.find(key); found != byRoute_.end()) {
        return {found->second.multi.get(), found->second.sessions.get()};
    }
    Kept kept;
    kept.multi.reset(libcurl().multi_init());
    kept.sessions.reset(libcurl().share_init());
    if (!kept.multi || !kept.sessions) {
        throw FetchError("could not create the libcurl handles that keep connections");
    }
    if (libcurl().multi_setopt(kept.multi.get(), CURLMOPT_MAXCONNECTS, kMostKeptPerRoute) !=
            CURLM_OK ||
        libcurl().share_setopt(kept.sessions.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) !=
            CURLSHE_OK) {
        throw FetchError("libcurl refused to keep connections");
    }
    const RouteConnections handles{kept.multi.get(), kept.sessions.get()};
    byRoute_.emplace(key, std::move(kept));
    return handles;
}

}  // namespace engine
