// The ways one request may take to its server (proxy.h), as the request layer hands them to
// libcurl: from the proxy variables where they are set, otherwise from the system's look-up.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/proxy.h"

namespace engine {

struct ProxyRoute {
    // CURLOPT_PROXY's value: "" for no proxy; none leaves libcurl to its own reading of the
    // variables, as a request without a look-up does.
    std::optional<std::string> curlProxy;
    // The proxy as a reason names it, "host:port" (never a user name or password); empty when
    // the route has no proxy.
    std::string shown;
    // The proxy came from the system: a 407 from it is answered with the user's own sign-in.
    bool signInAsUser = false;
};

// The routes for `url`, in the order they are to be tried. A proxy variable for the URL's scheme
// (http_proxy, https_proxy, all_proxy, in either case) gives the one route it names, and the
// look-up is not asked; libcurl still honours no_proxy. Otherwise `lookup` is asked on a thread
// of its own and waited for at most `limit`: FetchError ProxyLookupFailed when it throws, gives
// no answer in time or gives one that names no usable proxy; FetchError as soon as `stop` is
// requested. Without a look-up there is one route, libcurl's own.
std::vector<ProxyRoute> routesFor(const std::string& url, const ProxyLookup& lookup,
                                  std::chrono::milliseconds limit, const std::stop_token& stop);

// The message of a fetch that its stop ended.
extern const char* const kStoppedMessage;

}  // namespace engine
