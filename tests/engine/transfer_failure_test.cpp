// The kind of failure each end of a transfer that libcurl reports stands for, straight and through
// a proxy, with and without a tunnel.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/internal/transfer_failure.h"

namespace {

using engine::FailureKind;
using engine::TransferEnd;

struct EndCase {
    const char* name;
    TransferEnd end;
    FailureKind kind;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
    return out << c.name;
}

constexpr int kTooLarge = 100;  // CURLE_TOO_LARGE, from 8.6

// {code, throughProxy, tunnelStatus, connected, requestSent, inHead}
const EndCase kEndCases[] = {
    {"host_not_found", {CURLE_COULDNT_RESOLVE_HOST}, FailureKind::HostNotFound},
    {"refused", {CURLE_COULDNT_CONNECT}, FailureKind::ConnectionRefused},
    {"no_connection_in_time", {CURLE_OPERATION_TIMEDOUT}, FailureKind::ConnectTimeout},
    {"a_connection_but_no_request_in_time",
     {CURLE_OPERATION_TIMEDOUT, false, 0, true},
     FailureKind::ConnectTimeout},
    {"no_answer_in_time", {CURLE_OPERATION_TIMEDOUT, false, 0, true, true},
     FailureKind::ExchangeTimeout},
    {"reset", {CURLE_RECV_ERROR, false, 0, true, true}, FailureKind::ConnectionBroken},
    {"send_failed", {CURLE_SEND_ERROR, false, 0, true}, FailureKind::ConnectionBroken},
    {"short_body", {CURLE_PARTIAL_FILE, false, 0, true, true}, FailureKind::ConnectionBroken},
    {"nothing_came", {CURLE_GOT_NOTHING, false, 0, true, true}, FailureKind::ConnectionBroken},
    {"http2_stream_broken", {CURLE_HTTP2_STREAM, false, 0, true, true},
     FailureKind::ConnectionBroken},
    {"no_http_at_all", {CURLE_UNSUPPORTED_PROTOCOL, false, 0, true, true},
     FailureKind::FetchFailed},
    {"untrusted_certificate", {CURLE_PEER_FAILED_VERIFICATION, false, 0, true},
     FailureKind::CertificateNotTrusted},
    {"other_tls_failure", {CURLE_SSL_CONNECT_ERROR, false, 0, true}, FailureKind::FetchFailed},
    {"headers_too_large", {kTooLarge, false, 0, true, true, true}, FailureKind::HeadersTooLarge},
    {"a_header_line_too_long_in_7_88", {CURLE_OUT_OF_MEMORY, false, 0, true, true, true},
     FailureKind::HeadersTooLarge},
    {"out_of_memory_in_the_body", {CURLE_OUT_OF_MEMORY, false, 0, true, true, false},
     FailureKind::FetchFailed},
    {"a_code_without_a_kind", {CURLE_WRITE_ERROR, false, 0, true, true}, FailureKind::FetchFailed},
    {"proxy_not_found", {CURLE_COULDNT_RESOLVE_PROXY, true}, FailureKind::ProxyUnreachable},
    {"proxy_refused_the_connection", {CURLE_COULDNT_CONNECT, true}, FailureKind::ProxyUnreachable},
    {"no_connection_to_the_proxy_in_time", {CURLE_OPERATION_TIMEDOUT, true},
     FailureKind::ProxyUnreachable},
    {"no_answer_through_the_proxy_in_time", {CURLE_OPERATION_TIMEDOUT, true, 0, true, true},
     FailureKind::ExchangeTimeout},
    {"the_proxy_refused_the_request", {CURLE_PROXY, true, 0, true}, FailureKind::ProxyRefused},
    {"a_sign_in_demanded_for_the_tunnel", {CURLE_RECV_ERROR, true, 407, true, true},
     FailureKind::ProxySignInFailed},
    {"the_tunnel_refused", {CURLE_RECV_ERROR, true, 403, true, true}, FailureKind::ProxyRefused},
    {"the_proxy_broke_off", {CURLE_RECV_ERROR, true, 0, true, true}, FailureKind::ProxyRefused},
    {"the_proxy_sent_nothing", {CURLE_GOT_NOTHING, true, 0, true, true},
     FailureKind::ProxyRefused},
    {"broken_inside_the_tunnel", {CURLE_RECV_ERROR, true, 200, true, true},
     FailureKind::ConnectionBroken},
    {"untrusted_inside_the_tunnel", {CURLE_PEER_FAILED_VERIFICATION, true, 200, true},
     FailureKind::CertificateNotTrusted},
    {"host_not_found_by_the_proxy", {CURLE_COULDNT_RESOLVE_HOST, true, 0, true},
     FailureKind::HostNotFound},
};

class TransferEnds : public testing::TestWithParam<EndCase> {};

TEST_P(TransferEnds, StandForTheirKindOfFailure) {
    EXPECT_EQ(engine::failureOf(GetParam().end), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Ends, TransferEnds, testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
