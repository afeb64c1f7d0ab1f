#include "engine/request/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/request/fetch.h"
#include "engine/request/libcurl.h"
#include "engine/request/password_mask.h"
#include "engine/request/redirect_target.h"
#include "engine/request/run_connections.h"
#include "engine/request/tls_trust.h"
#include "engine/request/url_encoding.h"

static_assert(CURL_ERROR_SIZE == 256, "Attempt::errorText is sized for libcurl's error buffer");

namespace engine {

const std::string_view kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/124.0.0.0 Safari/537.36";

namespace {

// libcurl's global set-up, done once for the process. The initialisation of a function-local
// static is thread-safe, and queries may run on a worker thread.
void initialiseCurlOnce() {
    static const CURLcode result = libcurl().global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
        throw FetchError(libcurl().easy_strerror(result));
    }
}

// The result libcurl gives a transfer that its caller ended; a stopped transfer reports it too.
constexpr CURLcode kStopped = CURLE_ABORTED_BY_CALLBACK;

constexpr int kMaxRedirects = 10;

// The bound on the headers of the answers to one request, interim answers with the last: below
// libcurl's own (300 KiB in all), which it reports as a broken connection in 7.88; a single line
// past libcurl's 100 KiB it reports as an allocation that failed in 7.88 and, from 8.6, as
// CURLE_TOO_LARGE.
constexpr std::size_t kMaxHeaderBytes = std::size_t{256} << 10;

bool startsWithNoCase(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), line.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// `text` percent-encoded by libcurl: every byte but the unreserved ones.
std::string escaped(CURL* handle, const std::string& text) {
    char* escaped = libcurl().easy_escape(handle, text.c_str(), static_cast<int>(text.size()));
    if (escaped == nullptr) {
        throw FetchError("libcurl could not encode a proxy's sign-in");
    }
    std::string copy(escaped);
    libcurl().free(escaped);
    return copy;
}

std::chrono::milliseconds leftUntil(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
}

// One easy handle driven through the multi handle of its server on its route (run_connections.h),
// so that its waits for the network can be woken from another thread. The multi handle runs one
// transfer at a time and keeps the connection when the transfer is done.
class StoppableTransfer {
  public:
    StoppableTransfer(CURL* easy, CURLM* multi) : easy_(easy), multi_(multi) {
        check(libcurl().multi_add_handle(multi_, easy_));
    }
    ~StoppableTransfer() { libcurl().multi_remove_handle(multi_, easy_); }
    StoppableTransfer(const StoppableTransfer&) = delete;
    StoppableTransfer& operator=(const StoppableTransfer&) = delete;

    // Runs the transfer to its end and gives its result, or kStopped as soon as `stop` is
    // requested.
    CURLcode run(const std::stop_token& stop) {
        const std::stop_callback wake(stop, [this] { libcurl().multi_wakeup(multi_); });
        for (;;) {
            if (stop.stop_requested()) {
                return kStopped;  // a name look-up still under way is left to its thread
            }
            int running = 0;
            check(libcurl().multi_perform(multi_, &running));
            if (running == 0) {
                break;
            }
            // libcurl shortens the wait to its own next timeout; the wakeup cuts it short.
            check(libcurl().multi_poll(multi_, nullptr, 0, 1000, nullptr));
        }
        int queued = 0;
        while (const CURLMsg* message = libcurl().multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                return message->data.result;
            }
        }
        throw FetchError("libcurl ended the transfer without a result");
    }

  private:
    static void check(CURLMcode result) {
        if (result != CURLM_OK) {
            throw FetchError(libcurl().multi_strerror(result));
        }
    }

    CURL* easy_;
    CURLM* multi_;
};

}  // namespace

void HttpRequest::EasyHandleDeleter::operator()(void* handle) const {
    libcurl().easy_cleanup(static_cast<CURL*>(handle));
}

HttpRequest::HttpRequest(HttpLimits limits, ProxyLookup proxies, RunConnections* connections)
    : limits_(limits), proxies_(std::move(proxies)), connections_(connections) {
    initialiseCurlOnce();
    if (connections_ == nullptr) {
        ownConnections_ = std::make_unique<RunConnections>();
        connections_ = ownConnections_.get();
    }
    handle_.reset(libcurl().easy_init());
    if (!handle_) {
        throw FetchError("could not create a libcurl easy handle");
    }
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::open(std::string_view method, const std::string& url, bool asynchronous) {
    if (method != "GET" || asynchronous) {
        throw std::invalid_argument("HttpRequest offers only a synchronous GET");
    }
    const std::optional<std::string> encodedUrl = encodeUrlForRequest(url);
    if (!encodedUrl) {
        throw FetchError("URL holds a control character; it is not sent");
    }
    url_ = *encodedUrl;
    CURL* handle = handle_.get();
    setOption(handle, CURLOPT_HTTPGET, 1L);
    // Redirections are followed here rather than by libcurl, so that each hop has its own route.
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    setTrustedCertificates(handle);
    setOption(handle, CURLOPT_ACCEPT_ENCODING, "");  // every encoding libcurl can undo
    setOption(handle, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
    setOption(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
    // Timeouts by signal would not be safe off the main thread.
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    // A name look-up still running when its transfer ends (timed out or stopped) is left to its
    // thread rather than waited for: a resolver that hangs costs the row its limit, not the
    // system resolver's own retries.
    setOption(handle, CURLOPT_QUICK_EXIT, 1L);
    setOption(handle, CURLOPT_ERRORBUFFER, attempt_.errorText.data());
    setOption(handle, CURLOPT_WRITEFUNCTION, &HttpRequest::receiveBody);
    setOption(handle, CURLOPT_WRITEDATA, static_cast<void*>(this));
    setOption(handle, CURLOPT_HEADERFUNCTION, &HttpRequest::receiveHeader);
    setOption(handle, CURLOPT_HEADERDATA, static_cast<void*>(this));
    setOption(handle, CURLOPT_PREREQFUNCTION, &HttpRequest::countRequestSent);
    setOption(handle, CURLOPT_PREREQDATA, static_cast<void*>(this));
    opened_ = true;
}

void HttpRequest::send(std::stop_token stop) {
    if (!opened_) {
        throw std::logic_error("HttpRequest::send before open");
    }
    attempt_ = {};
    redirects_.clear();
    status_ = 0;
    // One limit for the whole exchange, redirections and proxy look-ups included.
    const auto deadline = std::chrono::steady_clock::now() + limits_.totalTimeout;
    std::string url = url_;
    Server routedServer;
    std::vector<ProxyRoute> routes;
    for (int redirects = 0;; ++redirects) {
        const Server server = serverOf(url);
        if (routes.empty() || server != routedServer) {
            // A look-up waits no longer than the connection it is for, nor past the exchange.
            const std::chrono::milliseconds left = leftUntil(deadline);
            if (left.count() <= 0) {
                throw FetchError(timeOutDetail(false), FetchFailure::ExchangeTimeout, redirects_);
            }
            try {
                routes = routesFor(url, proxies_, std::min(limits_.connectTimeout, left), stop);
            } catch (const FetchError& failure) {
                throw FetchError(failure.what(), failure.kind(), redirects_);
            }
            routedServer = server;
        }
        setOption(handle_.get(), CURLOPT_URL, url.c_str());
        exchange(routes, server, stop, deadline);
        if (!redirecting()) {
            return;
        }
        if (redirects == kMaxRedirects) {
            throw FetchError("Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed",
                             FetchFailure::RedirectLoop, redirects_);
        }
        try {
            url = redirectTarget(url, *attempt_.location);
        } catch (const FetchError& refused) {
            throw FetchError(refused.what(), refused.kind(), redirects_);
        }
        redirects_.push_back(url);
    }
}

std::string HttpRequest::timeOutDetail(bool connecting) const {
    if (connecting) {
        return "Timed out: no connection within the connect limit of " +
               std::to_string(limits_.connectTimeout.count()) + " ms";
    }
    return "Timed out: the exchange took longer than its limit of " +
           std::to_string(limits_.totalTimeout.count()) + " ms";
}

void HttpRequest::exchange(const std::vector<ProxyRoute>& routes, const Server& server,
                           const std::stop_token& stop,
                           std::chrono::steady_clock::time_point deadline) {
    for (std::size_t tried = 0; tried < routes.size(); ++tried) {
        const ProxyRoute& route = routes[tried];
        const std::chrono::milliseconds left = leftUntil(deadline);
        if (left.count() <= 0) {
            throw FetchError(timeOutDetail(false), FetchFailure::ExchangeTimeout, redirects_);
        }
        takeRoute(route);
        setOption(handle_.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        attempt_ = {};
        // The connections kept to the URL's server on this route: one serves this attempt if it
        // stands and has nothing waiting to be read.
        ServerConnections& kept = connections_->routes().forServer(route, server);
        const CURLcode result =
            StoppableTransfer(handle_.get(), kept.prepare(handle_.get())).run(stop);
        kept.transferred(handle_.get());
        const std::string via = route.shown.empty() ? "" : "proxy " + route.shown + ": ";
        if (result == CURLE_OK) {
            long status = 0;
            libcurl().easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
            status_ = static_cast<int>(status);
            // A 407 is the proxy's page, not the server's: it came back unanswered.
            if (status_ == 407 && !route.shown.empty()) {
                attempt_.body.clear();
                status_ = 0;
                throw FetchError(via + "the proxy asked for a sign-in that was not accepted",
                                 FetchFailure::ProxySignInFailed, redirects_);
            }
            return;
        }
        attempt_.body.clear();
        if (result == kStopped && stop.stop_requested()) {
            throw FetchError(kStoppedMessage, FetchFailure::FetchFailed, redirects_);
        }
        if (attempt_.headersTooLarge) {
            throw FetchError(
                "response headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes",
                FetchFailure::HeadersTooLarge, redirects_);
        }
        if (attempt_.bodyTooLarge) {
            throw FetchError(
                "response body larger than " + std::to_string(limits_.maxBodyBytes) + " bytes",
                FetchFailure::PageTooLarge, redirects_);
        }
        // What a callback could not do, carried past libcurl's C code.
        const auto rethrowAs = [&](const std::exception_ptr& failure, const char* what,
                                   FetchFailure kind) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                throw FetchError(std::string(what) + error.what(), kind, redirects_);
            }
        };
        if (attempt_.bodyFailure) {
            rethrowAs(attempt_.bodyFailure, "response body could not be held: ",
                      FetchFailure::PageTooLarge);
        }
        if (attempt_.headerFailure) {
            rethrowAs(attempt_.headerFailure, "response headers could not be taken: ",
                      FetchFailure::FetchFailed);
        }
        if (attempt_.signInGivenUp) {
            throw FetchError(via + "the proxy refused the user's own sign-in",
                             FetchFailure::ProxySignInFailed, redirects_);
        }
        const FetchFailure kind = failureOf(endOf(result, route));
        const bool unreached = kind == FetchFailure::ProxyUnreachable ||
                               kind == FetchFailure::HostNotFound ||
                               kind == FetchFailure::ConnectionRefused ||
                               kind == FetchFailure::ConnectTimeout;
        if (unreached && tried + 1 < routes.size()) {
            continue;  // the next way out
        }
        std::string detail = attempt_.errorText[0] != '\0' ? attempt_.errorText.data()
                                                           : libcurl().easy_strerror(result);
        if (result == CURLE_OPERATION_TIMEDOUT) {
            // libcurl's words give the time this attempt had, not the limit that ran out.
            // The connect limit ran out only where it was the nearer one and no request went out.
            detail = timeOutDetail(attempt_.requestsSent == 0 && limits_.connectTimeout < left);
        } else if (kind == FetchFailure::HeadersTooLarge) {
            detail = "a response header line longer than libcurl takes";
        }
        throw FetchError(withoutPassword(via + detail, route.password), kind, redirects_);
    }
}

void HttpRequest::takeRoute(const ProxyRoute& route) {
    CURL* handle = handle_.get();
    if (!route.user.empty() || !route.password.empty()) {
        // The sign-in kept for this proxy, sent once it asks: Basic where it asks for that, the
        // same name and password for NTLM, and a Kerberos ticket (or SSPI) for Negotiate. A
        // variable's proxy, as libcurl takes one, gets Basic at once. They go in the proxy's
        // address, percent-encoded: libcurl decodes that once, where it decodes
        // CURLOPT_PROXYUSERNAME and CURLOPT_PROXYPASSWORD a second time when it answers a 407 on
        // a new connection (7.88), which would turn a "%40" in a password into "@".
        const std::size_t hostStart = route.curlProxy.find("://") + 3;
        const std::string withSignIn =
            route.curlProxy.substr(0, hostStart) + escaped(handle, route.user) + ":" +
            escaped(handle, route.password) + "@" + route.curlProxy.substr(hostStart);
        setOption(handle, CURLOPT_PROXY, withSignIn.c_str());
        setOption(handle, CURLOPT_PROXYAUTH,
                  static_cast<long>(route.signInAsUser
                                        ? CURLAUTH_BASIC | CURLAUTH_NEGOTIATE | CURLAUTH_NTLM
                                        : CURLAUTH_BASIC));
        setOption(handle, CURLOPT_PROXYUSERPWD, static_cast<const char*>(nullptr));
        return;
    }
    setOption(handle, CURLOPT_PROXY, route.curlProxy.c_str());
    if (route.signInAsUser) {
        // The signed-in user's own credentials, without a prompt: SSPI on Windows, GSS-API
        // (a Kerberos ticket) elsewhere. An empty user name and password stand for them; Basic is
        // left out, as there is no password to send.
        setOption(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
        setOption(handle, CURLOPT_PROXYUSERPWD, ":");
    } else {
        setOption(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        setOption(handle, CURLOPT_PROXYUSERPWD, static_cast<const char*>(nullptr));
    }
}

TransferEnd HttpRequest::endOf(int result, const ProxyRoute& route) const {
    TransferEnd end;
    end.code = result;
    end.throughProxy = !route.shown.empty();
    libcurl().easy_getinfo(handle_.get(), CURLINFO_HTTP_CONNECTCODE, &end.tunnelStatus);
    curl_off_t connected = 0;
    libcurl().easy_getinfo(handle_.get(), CURLINFO_CONNECT_TIME_T, &connected);
    end.connected = connected != 0;
    end.requestSent = attempt_.requestsSent != 0;
    end.inHead = attempt_.inHead;
    return end;
}

int HttpRequest::countRequestSent(void* self, char*, char*, int, int) noexcept {
    Attempt& attempt = static_cast<HttpRequest*>(self)->attempt_;
    ++attempt.requestsSent;
    // The headers of every answer to it count together, interim answers (100 Continue) with the
    // last, as libcurl counts them against its own bound.
    attempt.headerBytes = 0;
    return CURL_PREREQFUNC_OK;
}

std::size_t HttpRequest::receiveHeader(char* data, std::size_t size, std::size_t count,
                                       void* self) noexcept {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t length = size * count;
    try {
        std::string_view line(data, length);
        request.attempt_.headerBytes += line.size();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (!request.watchResponse(line)) {
            return 0;
        }
        request.watchSignIn(line);
    } catch (...) {
        request.attempt_.headerFailure = std::current_exception();
        return 0;  // libcurl stops the transfer; send reports it
    }
    return request.attempt_.signInGivenUp ? 0 : length;  // 0 makes libcurl stop the transfer
}

bool HttpRequest::watchResponse(std::string_view line) {
    if (startsWithNoCase(line, "HTTP/")) {
        // A status line: "HTTP/1.1 302 Found", the first of a response's head.
        const std::size_t code = line.find(' ');
        attempt_.arrivingStatus = 0;
        if (code != std::string_view::npos && line.size() >= code + 4) {
            const std::string_view digits = line.substr(code + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '9'; })) {
                attempt_.arrivingStatus = std::stoi(std::string(digits));
            }
        }
        attempt_.location.reset();
        attempt_.inHead = true;
    } else if (line.empty()) {
        attempt_.inHead = false;
    } else if (startsWithNoCase(line, "Location:")) {
        attempt_.location = std::string(line.substr(std::string_view("Location:").size()));
    }
    if (attempt_.headerBytes > kMaxHeaderBytes) {
        attempt_.headersTooLarge = true;
        return false;
    }
    return true;
}

void HttpRequest::watchSignIn(std::string_view line) {
    if (startsWithNoCase(line, "HTTP/")) {
        // A status line: "HTTP/1.1 407 Proxy Authentication Required", whose code watchResponse
        // has just read.
        attempt_.signInDemanded = attempt_.arrivingStatus == 407;
        attempt_.signInChallenged = false;
    } else if (attempt_.signInDemanded && startsWithNoCase(line, "Proxy-Authenticate:")) {
        // "NTLM <token>" or "Negotiate <token>" continues a handshake under way.
        std::string_view value = line.substr(std::string_view("Proxy-Authenticate:").size());
        value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
        const std::size_t space = value.find(' ');
        const std::string_view scheme = value.substr(0, space);
        if (space != std::string_view::npos && (scheme == "NTLM" || scheme == "Negotiate") &&
            value.find_first_not_of(' ', space) != std::string_view::npos) {
            attempt_.signInChallenged = true;
        }
    } else if (line.empty() && attempt_.signInDemanded) {
        attempt_.signInDemanded = false;
        if (!attempt_.signInChallenged && ++attempt_.signInsRefused > 1) {
            attempt_.signInGivenUp = true;
        }
    }
}

std::size_t HttpRequest::receiveBody(char* data, std::size_t size, std::size_t count,
                                     void* self) noexcept {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t length = size * count;
    if (request.redirecting()) {
        return length;  // a redirection's own body is not the page
    }
    if (length > request.limits_.maxBodyBytes - request.attempt_.body.size()) {
        request.attempt_.bodyTooLarge = true;
        return 0;  // makes libcurl stop the transfer with CURLE_WRITE_ERROR
    }
    // Nothing may unwind through libcurl's C code: a body that cannot be held stops the transfer
    // the same way, and send reports it.
    try {
        if (request.attempt_.body.empty()) {
            // One allocation for a body that announces its length (within the limit).
            curl_off_t announced = -1;
            libcurl().easy_getinfo(request.handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                   &announced);
            if (announced > 0 &&
                static_cast<std::size_t>(announced) <= request.limits_.maxBodyBytes) {
                request.attempt_.body.reserve(static_cast<std::size_t>(announced));
            }
        }
        request.attempt_.body.append(data, length);
    } catch (...) {
        request.attempt_.bodyFailure = std::current_exception();
        return 0;
    }
    return length;
}

}  // namespace engine
