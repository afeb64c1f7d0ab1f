#include "engine/request/transfer_failure.h"

#include <curl/curl.h>

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

struct CodeFailure {
    int code;
    FetchFailure kind;
};

// CURLE_TOO_LARGE, which 7.88's headers do not name: a header line (from 8.6) or all of them past
// libcurl's bound.
constexpr int kTooLarge = 100;

// Through a proxy, the codes that are the proxy's doing.
constexpr CodeFailure kProxyCodes[] = {
    {CURLE_COULDNT_RESOLVE_PROXY, FetchFailure::ProxyUnreachable},
    {CURLE_COULDNT_CONNECT, FetchFailure::ProxyUnreachable},
    {CURLE_PROXY, FetchFailure::ProxyRefused},
};

// Through a proxy without a tunnel, a broken exchange that the proxy itself broke off.
constexpr int kBrokenByTheProxy[] = {CURLE_SEND_ERROR, CURLE_RECV_ERROR, CURLE_GOT_NOTHING};

constexpr CodeFailure kCodes[] = {
    {CURLE_COULDNT_RESOLVE_HOST, FetchFailure::HostNotFound},
    {CURLE_COULDNT_RESOLVE_PROXY, FetchFailure::HostNotFound},
    {CURLE_COULDNT_CONNECT, FetchFailure::ConnectionRefused},
    {CURLE_SEND_ERROR, FetchFailure::ConnectionBroken},
    {CURLE_RECV_ERROR, FetchFailure::ConnectionBroken},
    {CURLE_PARTIAL_FILE, FetchFailure::ConnectionBroken},
    {CURLE_GOT_NOTHING, FetchFailure::ConnectionBroken},
    {CURLE_HTTP2, FetchFailure::ConnectionBroken},
    {CURLE_HTTP2_STREAM, FetchFailure::ConnectionBroken},
    // No Location of another scheme gets this far (redirect_target.h): the server's answer was no
    // HTTP at all, after a redirection or not.
    {CURLE_UNSUPPORTED_PROTOCOL, FetchFailure::FetchFailed},
    {CURLE_PEER_FAILED_VERIFICATION, FetchFailure::CertificateNotTrusted},
    {kTooLarge, FetchFailure::HeadersTooLarge},
};

template <typename Table>
const CodeFailure* find(const Table& table, int code) {
    const auto found =
        std::find_if(std::begin(table), std::end(table),
                     [code](const CodeFailure& entry) { return entry.code == code; });
    return found == std::end(table) ? nullptr : &*found;
}

}  // namespace

FetchFailure failureOf(const TransferEnd& end) {
    if (end.throughProxy) {
        // An answer to CONNECT other than 2xx is the proxy's.
        if (end.tunnelStatus == 407) {
            return FetchFailure::ProxySignInFailed;
        }
        if (end.tunnelStatus != 0 && end.tunnelStatus / 100 != 2) {
            return FetchFailure::ProxyRefused;
        }
        if (const CodeFailure* proxys = find(kProxyCodes, end.code)) {
            return proxys->kind;
        }
        if (end.code == CURLE_OPERATION_TIMEDOUT && !end.connected) {
            return FetchFailure::ProxyUnreachable;
        }
        if (end.tunnelStatus == 0 &&
            std::find(std::begin(kBrokenByTheProxy), std::end(kBrokenByTheProxy), end.code) !=
                std::end(kBrokenByTheProxy)) {
            return FetchFailure::ProxyRefused;
        }
    }
    // 7.88 reports a header line past its bound as an allocation that failed.
    if (end.code == CURLE_OUT_OF_MEMORY && end.inHead) {
        return FetchFailure::HeadersTooLarge;
    }
    if (end.code == CURLE_OPERATION_TIMEDOUT) {
        // One code for both limits. The request goes out once its connection stands, TLS
        // handshake and all: an attempt whose request never went out ran out of the connect limit
        // (or of the whole limit before it; either way no server answered).
        return end.requestSent ? FetchFailure::ExchangeTimeout : FetchFailure::ConnectTimeout;
    }
    const CodeFailure* known = find(kCodes, end.code);
    return known != nullptr ? known->kind : FetchFailure::FetchFailed;
}

}  // namespace engine
