// The proxies the system's settings name for a URL (window/platform/proxy_query.h: the Internet
// settings on Windows, the desktop's settings through libproxy on Debian), asked on threads of
// their own.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/query.h"
#include "engine/request/fetch.h"
#include "engine/request/proxy.h"

// The ways out for `url`, best first, in the engine's terms; a proxy of a kind libcurl cannot use
// is left out. An engine::ProxyLookup, which waits for the system no longer than the connect
// limit (std::runtime_error then).
std::vector<engine::ProxyChoice> systemProxiesFor(const std::string& url);

// The look-ups of one run: those of all of its URLs are started at once, a few side by side in
// their order, and each answers its URL when it is done, or fails once `limit` has passed since
// the run's start without its answer (a script that cannot be fetched or never ends then costs
// the run one limit, not one for each row); any other URL (a redirection's) is asked when it
// comes. The answers are for this run alone: they are never kept beyond it. A look-up of an
// earlier run that never ended does not hold this run's up: they are asked on other threads, a
// few at most; once every one of those is held too, they fail at once.
class SystemProxiesAhead {
  public:
    SystemProxiesAhead(const std::vector<std::string>& urls, std::chrono::milliseconds limit);
    // Look-ups not yet started are dropped; those under way end by themselves.
    ~SystemProxiesAhead();
    SystemProxiesAhead(const SystemProxiesAhead&) = delete;
    SystemProxiesAhead& operator=(const SystemProxiesAhead&) = delete;

    // The run's engine::ProxyLookup. It holds nothing of this object's, so it may outlive it (on
    // the engine's thread of a look-up given up on).
    engine::ProxyLookup lookup() const { return lookup_; }

  private:
    struct Run;
    std::shared_ptr<Run> run_;
    engine::ProxyLookup lookup_;
};

// The program's fetch: for each run, engine::fetchPage on the routes of a SystemProxiesAhead for
// the run's URLs, bounded by the connect limit, on connections kept for that run
// (engine::RunConnections).
engine::FetchFunction runFetchThroughSystemProxies();
