// Asking the system which proxies serve a URL, each platform in its own way
// (proxy_query_x11.cpp, proxy_query_windows.cpp). Called on a few threads side by side, each of
// which lives as long as the process (window/network/system_proxies.cpp); a call that never
// returns keeps its thread, and later calls come on others.
#pragma once

#include <string>
#include <vector>

#include "engine/request/proxy.h"

// The ways out for `url`, best first, in the engine's terms, each address read as the engine reads
// one (engine::proxyChoiceOf); a proxy of a kind libcurl cannot use is left out. On Windows Qt
// Network's system proxy query, which reads the user's Internet settings through WinHTTP (a fixed
// proxy with its bypass list, a configuration script, automatic detection). On Debian libproxy,
// which reads GNOME's and KDE's settings and the variables and runs configuration scripts, with a
// factory of its own on each thread; it is opened at the first query, as libcurl is, so that it
// and the Kerberos libraries it brings are not loaded with every start of the window. GNOME's
// manual proxies with a sign-in are read from GNOME's own settings, through GIO.
// Throws std::runtime_error when the system cannot be asked, FetchError ProxySettingInvalid when
// what it names is no usable proxy (a port that is no whole number from 1 to 65535, say) and
// nothing else is left.
std::vector<engine::ProxyChoice> systemProxyQuery(const std::string& url);
