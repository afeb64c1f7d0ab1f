// Fetching a page: one synchronous GET whose body becomes page text. The request layer: it knows
// how a fetch fails, not what a failure means to the query or how the user reads it. Plain C++20;
// no Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/request/proxy.h"

namespace engine {

// How a fetch failed to yield a whole response body.
enum class FetchFailure {
    HostNotFound,           // the host's name could not be resolved
    ConnectionRefused,      // nothing listens there
    ConnectionBroken,       // the connection or the answer broke off
    ConnectTimeout,         // no connection within its limit
    ExchangeTimeout,        // the whole exchange took longer than its limit
    PageTooLarge,           // the body grew past its limit
    RedirectNotAllowed,     // a redirect to a scheme other than http or https
    RedirectLoop,           // too many redirects, or a redirect back to itself
    CertificateNotTrusted,  // the server's certificate failed verification
    ProxyUnreachable,       // no proxy the system names for the URL could be reached
    ProxyRefused,           // the proxy refused the request or broke it off
    ProxySignInFailed,      // the proxy wants a sign-in that the user's own could not give
    ProxyLookupFailed,      // the proxy look-up (its configuration script) failed or took too long
    ProxySettingInvalid,    // a proxy variable's value is no proxy address
    HeadersTooLarge,        // the response's headers grew past their bound
    FetchFailed,            // any other failure of the fetch
};
inline constexpr int kFetchFailureCount = static_cast<int>(FetchFailure::FetchFailed) + 1;

// A fetch that did not yield a whole response body; what() holds the transfer library's message,
// kind() what went wrong (FetchFailure::FetchFailed when nothing more is known), redirects() the
// URLs the fetch had been sent on to before it failed.
class FetchError : public std::runtime_error {
  public:
    explicit FetchError(const std::string& message, FetchFailure kind = FetchFailure::FetchFailed,
                        std::vector<std::string> redirects = {})
        : std::runtime_error(message), kind_(kind), redirects_(std::move(redirects)) {}
    FetchFailure kind() const { return kind_; }
    const std::vector<std::string>& redirects() const { return redirects_; }

  private:
    FetchFailure kind_;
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

    struct Routes;  // the request layer's (run_connections.h)
    Routes& routes() { return *routes_; }

  private:
    std::unique_ptr<Routes> routes_;
};

// How a fetch goes out; each left as it is gives the default way.
struct FetchOptions {
    HttpLimits limits{};
    // The routes for each URL and each redirection to another server (proxy.h); the proxy
    // variables (http_proxy, https_proxy, all_proxy, no_proxy, in either case) still come first
    // where they are set. None: the proxy variables alone.
    ProxyLookup proxies{};
    // Where the fetch keeps its connections for the run's next fetches (which must outlive the
    // fetch). None: the fetch's own, kept over its redirections alone and closed as it returns.
    RunConnections* connections = nullptr;
};

// Fetches `url` (UTF-8) with one synchronous GET and returns its body decoded with decodeCp936
// and stripped with stripBlanks, with the response's HTTP status and the redirections it followed.
// Throws FetchError when the fetch fails, and as soon as `stop` is requested, from any thread,
// while it waits for the network. A proxy that cannot be reached, refuses the request, wants a
// sign-in the user's own cannot give, or a look-up that fails or takes longer than the connect
// limit, is a FetchError of its own kind.
FetchedPage fetchPage(const std::string& url, const FetchOptions& options = {},
                      std::stop_token stop = {});

}  // namespace engine
