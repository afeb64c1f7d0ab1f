// The pieces of a URL that tell where a redirection leads: its host, its path, and the site
// (registered domain) a host belongs to.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The host of an absolute URL ("scheme://[user@]host[:port]/path?query") as libcurl reads it,
// lower-cased, without user or port; a bare "host[:port]" counts as an authority too. Brackets of
// an IPv6 address stay. Empty when libcurl cannot read the URL.
std::string urlHost(std::string_view url);

// The path of an absolute URL as libcurl reads it, from the "/" after the authority up to any "?"
// or "#"; "/" when the URL has none or libcurl cannot read it.
std::string urlPath(std::string_view url);

// The registered domain of a lower-cased host: its last two labels, or its last three under a
// country code whose second level is a generic one ("google.com.hk", "sina.com.cn", "bbc.co.uk").
// An IP address, and a host of one or two labels, is its own site.
std::string siteOf(std::string_view host);

}  // namespace engine
