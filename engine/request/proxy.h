// Which way a request takes to its server: straight, or through a proxy. The system's own proxy
// settings (a fixed proxy with its bypass list, an automatic configuration script, automatic
// detection) are read by the caller and handed to fetching as a look-up function, so that the
// engine itself stays free of the platforms' proxy libraries.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// One way out for a URL: no proxy at all (an empty scheme), or a proxy by its scheme ("http",
// "https", "socks4", "socks4a", "socks5", "socks5h"), host and port, with the user name and
// password the system keeps for it (both empty when it keeps none), as they are, not encoded.
struct ProxyChoice {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string user{};
    std::string password{};

    bool isDirect() const { return scheme.empty(); }
    bool operator==(const ProxyChoice&) const = default;
};

// The ways out for one URL, best first: a request tries the next one when it cannot reach the
// one before. An empty list means no proxy. It throws (any std::exception) when it cannot answer,
// as when an automatic configuration script cannot be fetched or run. It is called on a thread
// of its own and may be abandoned while it runs: it must hold nothing its caller owns.
using ProxyLookup = std::function<std::vector<ProxyChoice>(const std::string& url)>;

}  // namespace engine
