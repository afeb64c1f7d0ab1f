// Which way a request takes to its server: straight, or through a proxy. The system's own proxy
// settings (a fixed proxy with its bypass list, an automatic configuration script, automatic
// detection) are read by the caller and handed to fetching as a look-up function, so that the
// engine itself stays free of the platforms' proxy libraries.
#pragma once

#include <functional>
#include <optional>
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

// The way out that a proxy's address names, read with libcurl's URL parser, as the request layer
// reads a proxy variable: "direct://" is no proxy; "http", "https", "socks4", "socks4a" and
// "socks5" name a proxy of that kind and "socks" one of SOCKS 5 that resolves the host's name
// ("socks5h"), with the kind's usual port where none is given and the user name and password
// before the host decoded. std::nullopt for an address of another kind, which libcurl cannot use.
// Throws FetchError ProxySettingInvalid for an address of a kind it knows that names no usable
// proxy (no host, a port that is not a whole number from 1 to 65535); its message names nothing
// of the address, which may hold a password.
std::optional<ProxyChoice> proxyChoiceOf(const std::string& address);

// The ways out for one URL, best first: a request tries the next one when it cannot reach the
// one before. An empty list means no proxy. It throws (any std::exception) when it cannot answer,
// as when an automatic configuration script cannot be fetched or run; a FetchError
// ProxySettingInvalid when the system's settings name a proxy that cannot be read, which the
// fetch then reports as such. It is called on a thread of its own and may be abandoned while it
// runs: it must hold nothing its caller owns.
using ProxyLookup = std::function<std::vector<ProxyChoice>(const std::string& url)>;

}  // namespace engine
