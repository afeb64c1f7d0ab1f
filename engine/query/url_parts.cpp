#include "engine/query/url_parts.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/request/ascii_case.h"
#include "engine/request/libcurl.h"

namespace engine {

namespace {

// One part of `url` as libcurl reads it (a bare "host[:port]" as an http URL); "" when it has
// none or libcurl cannot read it.
std::string partOf(std::string_view url, CURLUPart part) {
    CurlUrl parts;
    if (parts.set(std::string(url), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return {};
    }
    return parts.get(part);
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
    return asciiLowerCase(partOf(url, CURLUPART_HOST));
}

std::string urlPath(std::string_view url) {
    const std::string path = partOf(url, CURLUPART_PATH);
    return path.empty() ? std::string("/") : path;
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
