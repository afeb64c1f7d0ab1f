#include "engine/request/redirect_target.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>

#include "engine/request/fetch.h"
#include "engine/request/libcurl.h"
#include "engine/request/url_encoding.h"

namespace engine {

namespace {

bool isBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// The Location without what a browser ignores in it.
std::string cleaned(std::string_view location) {
    while (!location.empty() && isBlankOrControl(location.front())) {
        location.remove_prefix(1);
    }
    while (!location.empty() && isBlankOrControl(location.back())) {
        location.remove_suffix(1);
    }
    std::string kept;
    std::copy_if(location.begin(), location.end(), std::back_inserter(kept),
                 [](char c) { return c != '\t' && c != '\n' && c != '\r'; });
    kept = kept.substr(0, kept.find('#'));
    // In an http or https address a backslash before the query is a slash.
    std::replace(kept.begin(),
                 kept.begin() + static_cast<std::ptrdiff_t>(std::min(kept.find('?'), kept.size())),
                 '\\', '/');
    return kept;
}

// The scheme a reference starts with (RFC 3986: a letter, then letters, digits, "+", "-" or
// ".", up to a ":"), in lower case; none for a relative reference.
std::optional<std::string> schemeOf(std::string_view reference) {
    if (reference.empty() || std::isalpha(static_cast<unsigned char>(reference.front())) == 0) {
        return std::nullopt;
    }
    std::string scheme;
    for (const char c : reference) {
        if (c == ':') {
            return scheme;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) == 0 && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
        scheme += static_cast<char>(std::tolower(byte));
    }
    return std::nullopt;
}

[[noreturn]] void notAllowed(const std::string& why) {
    throw FetchError("redirection not followed: " + why, FetchFailure::RedirectNotAllowed);
}

}  // namespace

std::string redirectTarget(const std::string& base, std::string_view location) {
    const std::string reference = cleaned(location);
    const std::optional<std::string> scheme = schemeOf(reference);
    if (scheme && *scheme != "http" && *scheme != "https") {
        // Only the scheme's own letters are quoted: what follows may be anything.
        notAllowed("its address is a " + *scheme + ": one, not http or https");
    }
    // "http:page" is relative where it keeps the scheme of the address it came from, and names
    // a host where it changes it, as "https:host/page" does.
    std::string absolute = reference;
    if (scheme && !reference.substr(scheme->size() + 1).starts_with("//")) {
        std::string_view rest = std::string_view(reference).substr(scheme->size() + 1);
        if (base.starts_with(*scheme + "://")) {
            absolute = std::string(rest);
        } else {
            rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
            absolute = *scheme + "://" + std::string(rest);
        }
    }
    const std::optional<std::string> encoded = encodeUrlForRequest(absolute);
    if (!encoded) {
        notAllowed("its address holds a control character");
    }
    CurlUrl url;
    if (url.set(base) != CURLUE_OK) {
        notAllowed("the address it came from cannot be read");
    }
    if (const CURLUcode result = url.set(encoded->empty() ? base : *encoded); result != CURLUE_OK) {
        notAllowed(std::string("its address cannot be read (") + libcurl().url_strerror(result) +
                   ")");
    }
    const std::string resolvedScheme = url.get(CURLUPART_SCHEME);
    if (resolvedScheme != "http" && resolvedScheme != "https") {
        notAllowed("its address is no http or https one");
    }
    return url.get(CURLUPART_URL);
}

}  // namespace engine
