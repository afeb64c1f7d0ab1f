// The proxies the system's settings name for a URL, read through Qt Network's system proxy query:
// on Windows the Internet settings (a fixed proxy per scheme with its bypass list, an automatic
// configuration script, automatic detection) through WinHTTP; on Linux libproxy, which reads
// the desktop's settings (GNOME's, KDE's) and the proxy variables.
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
