#include "engine/internal/http_request.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>

#include "engine/fetch.h"
#include "engine/internal/libcurl.h"
#include "engine/internal/tls_trust.h"
#include "engine/url_encoding.h"

static_assert(CURL_ERROR_SIZE == 256, "errorText_ is sized for libcurl's error buffer");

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

// One easy handle driven through a multi handle of its own, so that its waits for the network can
// be woken from another thread. The multi handle holds nothing else and goes with the transfer,
// its connections with it.
class StoppableTransfer {
  public:
    explicit StoppableTransfer(CURL* easy) : easy_(easy), multi_(libcurl().multi_init()) {
        if (!multi_) {
            throw FetchError("could not create a libcurl multi handle");
        }
        check(libcurl().multi_add_handle(multi_.get(), easy_));
    }
    ~StoppableTransfer() { libcurl().multi_remove_handle(multi_.get(), easy_); }
    StoppableTransfer(const StoppableTransfer&) = delete;
    StoppableTransfer& operator=(const StoppableTransfer&) = delete;

    // Runs the transfer to its end and gives its result, or kStopped as soon as `stop` is
    // requested.
    CURLcode run(const std::stop_token& stop) {
        const std::stop_callback wake(stop, [this] { libcurl().multi_wakeup(multi_.get()); });
        for (;;) {
            if (stop.stop_requested()) {
                // A name lookup still running on its own thread is left behind, not waited for.
                libcurl().easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
                return kStopped;
            }
            int running = 0;
            check(libcurl().multi_perform(multi_.get(), &running));
            if (running == 0) {
                break;
            }
            // libcurl shortens the wait to its own next timeout; the wakeup cuts it short.
            check(libcurl().multi_poll(multi_.get(), nullptr, 0, 1000, nullptr));
        }
        int queued = 0;
        while (const CURLMsg* message = libcurl().multi_info_read(multi_.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                return message->data.result;
            }
        }
        throw FetchError("libcurl ended the transfer without a result");
    }

  private:
    struct MultiHandleDeleter {
        void operator()(CURLM* multi) const { libcurl().multi_cleanup(multi); }
    };

    static void check(CURLMcode result) {
        if (result != CURLM_OK) {
            throw FetchError(libcurl().multi_strerror(result));
        }
    }

    CURL* easy_;
    std::unique_ptr<CURLM, MultiHandleDeleter> multi_;
};

}  // namespace

void HttpRequest::EasyHandleDeleter::operator()(void* handle) const {
    libcurl().easy_cleanup(static_cast<CURL*>(handle));
}

HttpRequest::HttpRequest(HttpLimits limits) : limits_(limits) {
    initialiseCurlOnce();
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
    CURL* handle = handle_.get();
    setOption(handle, CURLOPT_URL, encodedUrl->c_str());
    setOption(handle, CURLOPT_HTTPGET, 1L);
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_FOLLOWLOCATION, 1L);
    setOption(handle, CURLOPT_MAXREDIRS, 10L);
    setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    setTrustedCertificates(handle);
    setOption(handle, CURLOPT_ACCEPT_ENCODING, "");  // every encoding libcurl can undo
    setOption(handle, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
    setOption(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
    setOption(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeout.count()));
    // Timeouts by signal would not be safe off the main thread.
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    setOption(handle, CURLOPT_ERRORBUFFER, errorText_.data());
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
    body_.clear();
    visited_.clear();
    redirects_.clear();
    status_ = 0;
    bodyTooLarge_ = false;
    bodyFailure_ = nullptr;
    headerFailure_ = nullptr;
    requestsSent_ = 0;
    errorText_[0] = '\0';
    const CURLcode result = StoppableTransfer(handle_.get()).run(stop);
    // A redirection whose target gave no answer is still the last URL the handle was at.
    noteCurrentUrl();
    if (!visited_.empty()) {
        redirects_.assign(visited_.begin() + 1, visited_.end());
    }
    if (result == CURLE_OK) {
        long status = 0;
        libcurl().easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
        status_ = static_cast<int>(status);
        return;
    }
    body_.clear();
    if (result == kStopped && stop.stop_requested()) {
        throw FetchError("the fetch was stopped before its response had arrived",
                         FailureKind::FetchFailed, redirects_);
    }
    if (bodyTooLarge_) {
        throw FetchError(
            "response body larger than " + std::to_string(limits_.maxBodyBytes) + " bytes",
            FailureKind::PageTooLarge, redirects_);
    }
    // What a callback could not do, carried past libcurl's C code.
    const auto rethrowAs = [&](const std::exception_ptr& failure, const char* what,
                               FailureKind kind) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            throw FetchError(std::string(what) + error.what(), kind, redirects_);
        }
    };
    if (bodyFailure_) {
        rethrowAs(bodyFailure_, "response body could not be held: ", FailureKind::PageTooLarge);
    }
    if (headerFailure_) {
        rethrowAs(headerFailure_, "response headers could not be taken: ",
                  FailureKind::FetchFailed);
    }
    throw FetchError(errorText_[0] != '\0' ? errorText_.data() : libcurl().easy_strerror(result),
                     kindOf(result), redirects_);
}

FailureKind HttpRequest::kindOf(int result) const {
    switch (static_cast<CURLcode>(result)) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return FailureKind::HostNotFound;
        case CURLE_COULDNT_CONNECT:
            return FailureKind::ConnectionRefused;
        case CURLE_OPERATION_TIMEDOUT: {
            // One code for both limits. Each hop's request goes out once its connection stands,
            // TLS handshake and all: a hop whose request never went out ran out of the connect
            // limit (or of the whole limit before it; either way no server answered).
            long redirects = 0;
            libcurl().easy_getinfo(handle_.get(), CURLINFO_REDIRECT_COUNT, &redirects);
            return requestsSent_ <= redirects ? FailureKind::ConnectTimeout
                                              : FailureKind::ExchangeTimeout;
        }
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return FailureKind::ConnectionBroken;
        case CURLE_TOO_MANY_REDIRECTS:
            return FailureKind::RedirectLoop;
        case CURLE_UNSUPPORTED_PROTOCOL: {
            // After a redirection this is a Location with a scheme other than http or https;
            // before any, the server's first answer was no HTTP at all.
            long redirects = 0;
            libcurl().easy_getinfo(handle_.get(), CURLINFO_REDIRECT_COUNT, &redirects);
            return redirects > 0 ? FailureKind::RedirectNotAllowed : FailureKind::FetchFailed;
        }
        case CURLE_PEER_FAILED_VERIFICATION:
            return FailureKind::CertificateNotTrusted;
        default:
            return FailureKind::FetchFailed;
    }
}

int HttpRequest::countRequestSent(void* self, char*, char*, int, int) noexcept {
    ++static_cast<HttpRequest*>(self)->requestsSent_;
    return CURL_PREREQFUNC_OK;
}

void HttpRequest::noteCurrentUrl() {
    const char* url = nullptr;
    libcurl().easy_getinfo(handle_.get(), CURLINFO_EFFECTIVE_URL, &url);
    if (url != nullptr && (visited_.empty() || visited_.back() != url)) {
        visited_.emplace_back(url);
    }
}

// Each response of the exchange starts with its status line, and libcurl is at the URL that
// response answers by then: after a redirection, at the redirection's target.
std::size_t HttpRequest::receiveHeader(char* data, std::size_t size, std::size_t count,
                                       void* self) noexcept {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t length = size * count;
    try {
        if (std::string_view(data, length).starts_with("HTTP/")) {
            request.noteCurrentUrl();
        }
    } catch (...) {
        request.headerFailure_ = std::current_exception();
        return 0;  // libcurl stops the transfer; send reports it
    }
    return length;
}

std::size_t HttpRequest::receiveBody(char* data, std::size_t size, std::size_t count,
                                     void* self) noexcept {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t length = size * count;
    if (length > request.limits_.maxBodyBytes - request.body_.size()) {
        request.bodyTooLarge_ = true;
        return 0;  // makes libcurl stop the transfer with CURLE_WRITE_ERROR
    }
    // Nothing may unwind through libcurl's C code: a body that cannot be held stops the transfer
    // the same way, and send reports it.
    try {
        if (request.body_.empty()) {
            // One allocation for a body that announces its length (within the limit).
            curl_off_t announced = -1;
            libcurl().easy_getinfo(request.handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                   &announced);
            if (announced > 0 &&
                static_cast<std::size_t>(announced) <= request.limits_.maxBodyBytes) {
                request.body_.reserve(static_cast<std::size_t>(announced));
            }
        }
        request.body_.append(data, length);
    } catch (...) {
        request.bodyFailure_ = std::current_exception();
        return 0;
    }
    return length;
}

}  // namespace engine
