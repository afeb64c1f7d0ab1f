// The proxies the system's settings name for a URL (window/platform/proxy_query.h: the Internet
// settings on Windows, the desktop's settings through libproxy on Debian), asked on a thread of
// their own.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "engine/fetch.h"
#include "engine/proxy.h"

// The ways out for `url`, best first, in the engine's terms; a proxy of a kind libcurl cannot use
// is left out. An engine::ProxyLookup.
std::vector<engine::ProxyChoice> systemProxiesFor(const std::string& url);

// The program's fetch: engine::fetchPage on the routes the system's settings name.
engine::FetchedPage fetchThroughSystemProxies(const std::string& url, std::stop_token stop);
