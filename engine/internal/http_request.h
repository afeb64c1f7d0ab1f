// The HTTP request object that getdata uses: one synchronous GET on libcurl, one object per fetch.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fetch.h"

namespace engine {

// The User-Agent every request sends.
extern const std::string_view kUserAgent;

// One GET request. Follows up to 10 redirections, to http and https only; verifies https against
// the platform's trusted store (tls_trust.h); asks for and undoes gzip, deflate and br; sets no cookie, cache
// or connection that outlives the object. Any status code gives its body; a transfer that breaks
// off (reset, short Content-Length, truncated chunked body), a timeout, or a body past the limit
// or past what memory holds is a FetchError.
class HttpRequest {
  public:
    explicit HttpRequest(HttpLimits limits = {});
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
    const std::string& responseBody() const { return body_; }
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
    // header line, and each request as it goes out on a connection that stands.
    static std::size_t receiveBody(char* data, std::size_t size, std::size_t count,
                                   void* self) noexcept;
    static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count,
                                     void* self) noexcept;
    static int countRequestSent(void* self, char* remoteAddress, char* localAddress,
                                int remotePort, int localPort) noexcept;
    // Notes the URL the exchange is at now, when it is another than the one noted last.
    void noteCurrentUrl();
    // The kind of failure that libcurl's `result` of the exchange stands for.
    FailureKind kindOf(int result) const;

    HttpLimits limits_;
    std::unique_ptr<void, EasyHandleDeleter> handle_;
    std::array<char, 256> errorText_{};  // libcurl's CURL_ERROR_SIZE
    std::string body_;
    std::vector<std::string> visited_;  // the URL asked for, then each redirection's target
    std::vector<std::string> redirects_;
    int status_ = 0;
    bool opened_ = false;
    bool bodyTooLarge_ = false;
    std::exception_ptr bodyFailure_;    // what the body callback could not do
    std::exception_ptr headerFailure_;  // what the header callback could not do
    long requestsSent_ = 0;          // over the redirections of one send
};

}  // namespace engine
