#include "engine/query/url_parts.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

namespace {

// The "host[:port]" part of a URL, with any user before it.
std::string_view authority(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
    }
    return url.substr(0, url.find_first_of("/?#"));
}

// Second-level names that registries of country codes hand out beneath themselves.
constexpr std::array<std::string_view, 7> kGenericSecondLevels{"ac",  "co",  "com", "edu",
                                                               "gov", "net", "org"};

bool isIpAddress(std::string_view host) {
    return host.starts_with('[') || std::all_of(host.begin(), host.end(), [](char c) {
               return c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
           });
}

}  // namespace

std::string urlHost(std::string_view url) {
    std::string_view host = authority(url);
    const std::size_t user = host.rfind('@');
    if (user != std::string_view::npos) {
        host.remove_prefix(user + 1);
    }
    const std::size_t bracket = host.rfind(']');
    const std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = host.substr(0, colon);
    }
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string urlPath(std::string_view url) {
    const std::string_view host = authority(url);  // a view into `url`
    std::string_view rest =
        url.substr(static_cast<std::size_t>(host.data() - url.data()) + host.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    return rest.starts_with('/') ? std::string(rest) : std::string("/");
}

std::string siteOf(std::string_view host) {
    while (host.ends_with('.')) {
        host.remove_suffix(1);  // the root's dot names no other site
    }
    if (isIpAddress(host)) {
        return std::string(host);
    }
    const std::size_t last = host.rfind('.');
    if (last == std::string_view::npos || last == 0) {
        return std::string(host);
    }
    const std::size_t second = host.rfind('.', last - 1);
    if (second == std::string_view::npos) {
        return std::string(host);
    }
    const std::string_view topLevel = host.substr(last + 1);
    const std::string_view secondLevel = host.substr(second + 1, last - second - 1);
    const bool underCountryCode =
        topLevel.size() == 2 && std::find(kGenericSecondLevels.begin(), kGenericSecondLevels.end(),
                                          secondLevel) != kGenericSecondLevels.end();
    if (!underCountryCode || second == 0) {
        return std::string(host.substr(second + 1));
    }
    const std::size_t third = host.rfind('.', second - 1);
    return std::string(third == std::string_view::npos ? host : host.substr(third + 1));
}

}  // namespace engine
