// A proxy's address as the system's look-up names it, read by libcurl's URL parser, the one that
// reads the proxy variables and every URL the request layer sends.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "engine/request/ascii_case.h"
#include "engine/request/fetch.h"
#include "engine/request/libcurl.h"
#include "engine/request/proxy.h"

namespace engine {

namespace {

// Each kind of proxy address libcurl can use: the kind libcurl is handed and its usual port.
struct ProxyKind {
    std::string_view scheme;
    std::string_view curlScheme;
    int defaultPort;
};

constexpr std::array<ProxyKind, 6> kProxyKinds{{
    {"http", "http", 80},
    {"https", "https", 443},
    {"socks", "socks5h", 1080},  // the proxy resolves the host's name
    {"socks5", "socks5h", 1080},
    {"socks4", "socks4", 1080},
    {"socks4a", "socks4a", 1080},
}};

[[noreturn]] void unusable(const std::string& why) {
    throw FetchError("the system names a proxy that cannot be used (" + why + ")",
                     FetchFailure::ProxySettingInvalid);
}

}  // namespace

std::optional<ProxyChoice> proxyChoiceOf(const std::string& address) {
    const std::size_t separator = address.find("://");
    if (separator == std::string::npos)
        return std::nullopt;
    const std::string scheme = asciiLowerCase(address.substr(0, separator));
    if (scheme == "direct")
        return ProxyChoice{};
    const auto kind = std::find_if(kProxyKinds.begin(), kProxyKinds.end(),
                                   [&](const ProxyKind& known) { return known.scheme == scheme; });
    if (kind == kProxyKinds.end())
        return std::nullopt;
    CurlUrl url;
    if (const CURLUcode result = url.set(address, CURLU_NON_SUPPORT_SCHEME); result != CURLUE_OK)
        unusable(libcurl().url_strerror(result));
    std::string host = url.get(CURLUPART_HOST);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty())
        unusable("no host");
    int port = kind->defaultPort;
    if (const std::string given = url.get(CURLUPART_PORT); !given.empty()) {
        // libcurl has read it whole, as a number of at most 65535.
        port = std::stoi(given);
        if (port < 1)
            unusable("port 0");
    }
    // libcurl decodes neither part that would hold a control character ("%00").
    const auto decoded = [&](CURLUPart part) {
        std::string text = url.get(part, CURLU_URLDECODE);
        if (text.empty() && !url.get(part).empty())
            unusable("a sign-in that cannot be decoded");
        return text;
    };
    std::string user = decoded(CURLUPART_USER);
    std::string password = decoded(CURLUPART_PASSWORD);
    return ProxyChoice{std::string(kind->curlScheme), std::move(host), port, std::move(user),
                       std::move(password)};
}

}  // namespace engine
