// What a run keeps for its fetches, route by route (RunConnections, fetch.h): libcurl keeps a
// connection in the cache of the multi handle its transfer ran through, with the name look-ups,
// and TLS sessions in a share. One multi handle and one share per route, so that a connection made
// on one route can never serve a request on another, whatever libcurl would match.
#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <string>

#include "engine/request/fetch.h"
#include "engine/request/proxy_route.h"

namespace engine {

// The handles a transfer on one route runs with: it is added to `multi` for its run and has
// `sessions` set as its share.
struct RouteConnections {
    CURLM* multi = nullptr;
    CURLSH* sessions = nullptr;
};

// What tells two routes apart for keeping: the proxy libcurl is given (or none) and the sign-in
// it is to answer with.
std::string routeKey(const ProxyRoute& route);

struct RunConnections::Routes {
    Routes() = default;
    Routes(const Routes&) = delete;
    Routes& operator=(const Routes&) = delete;

    // The handles of `route`, made at its first use. Throws FetchError when libcurl cannot make
    // them.
    RouteConnections forRoute(const ProxyRoute& route);

  private:
    struct MultiHandleDeleter {
        void operator()(CURLM* multi) const;
    };
    struct ShareDeleter {
        void operator()(CURLSH* share) const;
    };
    // The connections close before the TLS sessions go.
    struct Kept {
        std::unique_ptr<CURLSH, ShareDeleter> sessions;
        std::unique_ptr<CURLM, MultiHandleDeleter> multi;
    };
    std::map<std::string, Kept> byRoute_;
};

}  // namespace engine
