// GNOME's manual proxies with their sign-in, read from GNOME's own settings through GIO:
// libproxy 0.5 joins the user and password to the proxy's host unencoded and reads the address
// again, so that a "/", "#" or "?" in them leaves no proxy (the URL would go direct) and an "@"
// or "%" comes out changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/request/proxy.h"

// In a GNOME session whose proxy settings are manual with "use authentication" on, the ways out
// for `url` as GNOME's settings give them: the http or https proxy, by the URL's scheme, with
// GNOME's user and password as they are, or where that names none the SOCKS proxy, without
// them; unless the URL's host is on the list of hosts that bypass the proxies, matched by GIO's own resolver (GSimpleProxyResolver, the one GNOME's own
// programs resolve through). std::nullopt in any other session or mode, where libproxy answers.
// GIO is opened at the first call in a GNOME session. Throws std::runtime_error when GIO cannot
// be opened or asked, FetchError ProxySettingInvalid when the proxy's host cannot be read.
std::optional<std::vector<engine::ProxyChoice>> gnomeSignedInProxiesFor(const std::string& url);
