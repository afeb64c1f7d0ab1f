// The ways one request may take to its server (proxy.h), as the request layer hands them to
// libcurl: from the proxy variables where they are set, otherwise from the system's look-up.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/request/proxy.h"

namespace engine {

struct ProxyRoute {
    // CURLOPT_PROXY's value, "scheme://host[:port]" and never a user name or password; "" for no
    // proxy.
    std::string curlProxy;
    // The proxy as a reason names it, "host:port" (never a user name or password); empty when
    // the route has no proxy.
    std::string shown;
    // The proxy came from the system: a 407 from it is answered with the user's own sign-in, or
    // with `user` and `password` where the system keeps them for it.
    bool signInAsUser = false;
    // The sign-in kept for this proxy alone, as it is (not encoded); both empty when none is.
    std::string user{};
    std::string password{};
};

// The routes for `url`, in the order they are to be tried. A proxy variable for the URL's scheme
// (http_proxy, https_proxy, all_proxy, in either case) gives the one route it names, and the
// look-up is not asked; libcurl still honours no_proxy. A variable whose value names no proxy, or
// one read as a proxy other than it meant (an "@" after the address: a password's "/", "?" or "#"
// unencoded), is FetchError ProxySettingInvalid, which names the variable as it is set but
// nothing of its value. Otherwise
// `lookup` is asked on a thread of its own and waited for at most `limit`: FetchError
// ProxyLookupFailed when it throws, gives no answer in time or gives one that names no usable
// proxy (a host holding "@" or "/" is none), but the FetchError ProxySettingInvalid it throws for
// a setting that cannot be read as it is; FetchError as soon as `stop` is requested. Without a
// look-up, or for a scheme other than http and https, the one route is direct.
std::vector<ProxyRoute> routesFor(const std::string& url, const ProxyLookup& lookup,
                                  std::chrono::milliseconds limit, const std::stop_token& stop);

// The message of a fetch that its stop ended.
extern const char* const kStoppedMessage;

}  // namespace engine
