// The HTTP request behind fetchPage: one synchronous GET on libcurl, one object per fetch.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/request/fetch.h"
#include "engine/request/proxy_route.h"
#include "engine/request/run_connections.h"
#include "engine/request/transfer_failure.h"
#include "engine/request/proxy.h"

namespace engine {

// The User-Agent every request sends.
extern const std::string_view kUserAgent;

// One GET request. Follows up to 10 redirections, to http and https only, each Location taken
// as a browser takes it (redirect_target.h) and each hop to another server on the route its own
// proxy look-up gives (proxy_route.h), the look-up bounded by what is left of the exchange's
// limit; a redirection's own body is neither kept nor counted against the limit. Verifies https
// against the platform's trusted store (tls_trust.h); asks for and undoes gzip, deflate and br;
// sets no cookie, cache or connection that outlives the object, or its run's RunConnections when
// given one. Any status code gives its body; a transfer that breaks off (reset, short
// Content-Length, truncated chunked body), a timeout (whose words name the limit that ran out),
// headers past their bound, or a body past the limit or past what memory holds is a FetchError.
// A name look-up that outlasts the connect limit is left to its thread.
class HttpRequest {
  public:
    // `proxies` names the proxies for each URL; without it libcurl reads the proxy variables alone.
    // `connections` (which must outlive the request) keeps its connections for the run's next
    // requests; without it they are the request's own, kept over its redirections alone.
    explicit HttpRequest(HttpLimits limits = {}, ProxyLookup proxies = {},
                         RunConnections* connections = nullptr);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Prepares the request. Only "GET" with `asynchronous` false is offered (std::invalid_argument
    // otherwise). The URL (UTF-8) is sent as encodeUrlForRequest makes it; a URL holding a control
    // character throws FetchError here, before any byte goes out.
    void open(std::string_view method, const std::string& url, bool asynchronous);

    // Performs the exchange and returns when the whole response body has arrived.
    // Throws FetchError with libcurl's message and the kind of failure when it fails;
    // std::logic_error before open.
    // A stop requested on `stop` (from any thread) ends the wait at once with a FetchError.
    void send(std::stop_token stop = {});

    // The raw body bytes of the response, after content decoding. Empty before send.
    const std::string& responseBody() const { return attempt_.body; }
    // The HTTP status of the last response (after redirections); 0 before send.
    int status() const { return status_; }
    // The URLs that redirections sent the last exchange on to, in order, also when it failed on
    // the way; empty before send.
    const std::vector<std::string>& redirects() const { return redirects_; }

  private:
    struct EasyHandleDeleter {
        void operator()(void* handle) const;
    };
    // libcurl's callbacks, none of which lets an exception through: the body as it arrives, each
    // header line (watching a proxy's demands for a sign-in), and each request as it goes out on
    // a connection that stands.
    static std::size_t receiveBody(char* data, std::size_t size, std::size_t count,
                                   void* self) noexcept;
    static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count,
                                     void* self) noexcept;
    static int countRequestSent(void* self, char* remoteAddress, char* localAddress,
                                int remotePort, int localPort) noexcept;
    // Each takes a header line without its line end, whose bytes receiveHeader has counted.
    // The response arriving: its status, its Location, and the size of its headers; false once
    // they are past their bound.
    bool watchResponse(std::string_view line);
    // A proxy's 407 (the status watchResponse has read from the same line): the second one that
    // brings no challenge to continue with (the answer was refused) ends the exchange, rather
    // than being answered again.
    void watchSignIn(std::string_view line);
    // The response arriving is a redirection to follow, whose body is not the page.
    bool redirecting() const {
        return attempt_.arrivingStatus >= 300 && attempt_.arrivingStatus <= 399 &&
               attempt_.location.has_value();
    }
    // One hop: the exchange with the URL set, to `server` on the first of `routes` that can be
    // reached.
    void exchange(const std::vector<ProxyRoute>& routes, const Server& server,
                  const std::stop_token& stop, std::chrono::steady_clock::time_point deadline);
    void takeRoute(const ProxyRoute& route);
    // How the attempt on `route` stood when libcurl ended it with `result`.
    TransferEnd endOf(int result, const ProxyRoute& route) const;
    // The words of a time-out, naming the limit that ran out: the connect limit while
    // `connecting`, otherwise the exchange's.
    std::string timeOutDetail(bool connecting) const;

    HttpLimits limits_;
    ProxyLookup proxies_;
    std::string url_;  // as it goes out
    // Before the handle, so that the handle lets go of the run's share before it goes.
    std::unique_ptr<RunConnections> ownConnections_;
    RunConnections* connections_;
    std::unique_ptr<void, EasyHandleDeleter> handle_;
    std::vector<std::string> redirects_;
    int status_ = 0;
    bool opened_ = false;

    // What one attempt, a transfer on one route, has learnt: made afresh for each, so that nothing
    // of one attempt's reaches the next.
    struct Attempt {
        std::string body;
        bool bodyTooLarge = false;
        // Of its responses: is the one arriving a 407, has it brought a challenge, how many 407s
        // came without one, and was the exchange ended for that.
        bool signInDemanded = false;
        bool signInChallenged = false;
        int signInsRefused = 0;
        bool signInGivenUp = false;
        // Of the response arriving: its status line's code and its Location; and the header
        // bytes of the answers to the request so far.
        int arrivingStatus = 0;
        std::optional<std::string> location;
        std::size_t headerBytes = 0;
        bool inHead = false;
        bool headersTooLarge = false;
        std::exception_ptr bodyFailure;    // what the body callback could not do
        std::exception_ptr headerFailure;  // what the header callback could not do
        long requestsSent = 0;
        // libcurl's words (CURL_ERROR_SIZE), written where CURLOPT_ERRORBUFFER points: a member,
        // so that making the attempt afresh leaves it where it is.
        std::array<char, 256> errorText{};
    };
    Attempt attempt_;
};

}  // namespace engine
