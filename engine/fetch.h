// Fetching a page: one synchronous GET whose body becomes page text. Plain C++20; no Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/failure_kinds.h"
#include "engine/proxy.h"

namespace engine {

// A fetch that did not yield a whole response body; what() holds the transfer library's message,
// kind() what went wrong (FailureKind::FetchFailed when nothing more is known), redirects() the
// URLs the fetch had been sent on to before it failed.
class FetchError : public std::runtime_error {
  public:
    explicit FetchError(const std::string& message, FailureKind kind = FailureKind::FetchFailed,
                        std::vector<std::string> redirects = {})
        : std::runtime_error(message), kind_(kind), redirects_(std::move(redirects)) {}
    FailureKind kind() const { return kind_; }
    const std::vector<std::string>& redirects() const { return redirects_; }

  private:
    FailureKind kind_;
    std::vector<std::string> redirects_;
};

// A page as it came: its page text, the response's HTTP status (0 when not known) and the URLs
// that redirects sent the fetch on to, in order (empty when the first answer was the page). A
// status other than 200 is no failure: its body is a page like any other.
struct FetchedPage {
    std::u16string text;
    int httpStatus = 0;
    std::vector<std::string> redirects{};
};

// Bounds on one exchange, so that a silent or endless server cannot hold a fetch for ever.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{
        std::chrono::seconds(10)};                                     // until a connection stands
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(30)};  // the whole exchange
    std::size_t maxBodyBytes = std::size_t{32} << 20;                  // decoded body
};

// The connections of one query run. A fetch on it leaves the connections it made here, and the
// run's next fetch to the same server (scheme, host and port) on the same route (no proxy, or the
// same proxy with the same sign-in) goes out on one of them, with the TLS sessions and name
// look-ups made before; a kept connection that its server has closed, or that has anything
// waiting to be read before the next request (bytes past an answer), is replaced by a new one
// without a failure. Destroying it closes every connection at once: nothing outlives the run.
// Its fetches go one at a time.
class RunConnections {
  public:
    RunConnections();
    ~RunConnections();
    RunConnections(const RunConnections&) = delete;
    RunConnections& operator=(const RunConnections&) = delete;

    struct Routes;  // the request layer's (internal/run_connections.h)
    Routes& routes() { return *routes_; }

  private:
    std::unique_ptr<Routes> routes_;
};

// Fetches `url` (UTF-8) with one synchronous GET and returns its body decoded with
// decodeCp936 and stripped with strStrip. Throws FetchError when the fetch fails, and as soon as
// `stop` is requested, from any thread, while it waits for the network.
std::u16string getdata(const std::string& url, std::stop_token stop = {});

// getdata with other bounds than the default ones: for callers that must give up sooner.
std::u16string getdataWithin(const std::string& url, const HttpLimits& limits,
                             std::stop_token stop = {});

// getdata with the response's HTTP status beside the page text; the query run's fetch.
FetchedPage fetchPage(const std::string& url, std::stop_token stop = {});
FetchedPage fetchPageWithin(const std::string& url, const HttpLimits& limits,
                            std::stop_token stop = {});

// fetchPage on the routes `proxies` names for each URL and each redirection to another server
// (proxy.h); the proxy variables (http_proxy, https_proxy, all_proxy, no_proxy, in either case)
// still come first where they are set. A proxy that cannot be reached, refuses the request, wants
// a sign-in the user's own cannot give, or a look-up that fails or takes longer than the connect
// limit, is a FetchError of its own kind.
FetchedPage fetchPageThrough(const ProxyLookup& proxies, const std::string& url,
                             std::stop_token stop = {});
FetchedPage fetchPageThroughWithin(const ProxyLookup& proxies, const std::string& url,
                                   const HttpLimits& limits, std::stop_token stop = {});

// fetchPageThroughWithin on the connections that `connections` keeps for its run.
FetchedPage fetchPageKept(RunConnections& connections, const ProxyLookup& proxies,
                          const std::string& url, const HttpLimits& limits = {},
                          std::stop_token stop = {});

}  // namespace engine
