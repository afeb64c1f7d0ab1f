// The kind of failure each end of a transfer that libcurl reports stands for, straight and through
// a proxy, with and without a tunnel.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/request/transfer_failure.h"

namespace {

using engine::FetchFailure;
using engine::TransferEnd;

struct EndCase {
    const char* name;
    TransferEnd end;
    FetchFailure kind;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
    return out << c.name;
}

constexpr int kTooLarge = 100;  // CURLE_TOO_LARGE, from 8.6

// {code, throughProxy, tunnelStatus, connected, requestSent, inHead}
const EndCase kEndCases[] = {
    {"host_not_found", {CURLE_COULDNT_RESOLVE_HOST}, FetchFailure::HostNotFound},
    {"refused", {CURLE_COULDNT_CONNECT}, FetchFailure::ConnectionRefused},
    {"no_connection_in_time", {CURLE_OPERATION_TIMEDOUT}, FetchFailure::ConnectTimeout},
    {"a_connection_but_no_request_in_time",
     {CURLE_OPERATION_TIMEDOUT, false, 0, true},
     FetchFailure::ConnectTimeout},
    {"no_answer_in_time", {CURLE_OPERATION_TIMEDOUT, false, 0, true, true},
     FetchFailure::ExchangeTimeout},
    {"reset", {CURLE_RECV_ERROR, false, 0, true, true}, FetchFailure::ConnectionBroken},
    {"send_failed", {CURLE_SEND_ERROR, false, 0, true}, FetchFailure::ConnectionBroken},
    {"short_body", {CURLE_PARTIAL_FILE, false, 0, true, true}, FetchFailure::ConnectionBroken},
    {"nothing_came", {CURLE_GOT_NOTHING, false, 0, true, true}, FetchFailure::ConnectionBroken},
    {"http2_stream_broken", {CURLE_HTTP2_STREAM, false, 0, true, true},
     FetchFailure::ConnectionBroken},
    {"no_http_at_all", {CURLE_UNSUPPORTED_PROTOCOL, false, 0, true, true},
     FetchFailure::FetchFailed},
    {"untrusted_certificate", {CURLE_PEER_FAILED_VERIFICATION, false, 0, true},
     FetchFailure::CertificateNotTrusted},
    {"other_tls_failure", {CURLE_SSL_CONNECT_ERROR, false, 0, true}, FetchFailure::FetchFailed},
    {"headers_too_large", {kTooLarge, false, 0, true, true, true}, FetchFailure::HeadersTooLarge},
    {"a_header_line_too_long_in_7_88", {CURLE_OUT_OF_MEMORY, false, 0, true, true, true},
     FetchFailure::HeadersTooLarge},
    {"out_of_memory_in_the_body", {CURLE_OUT_OF_MEMORY, false, 0, true, true, false},
     FetchFailure::FetchFailed},
    {"a_code_without_a_kind", {CURLE_WRITE_ERROR, false, 0, true, true}, FetchFailure::FetchFailed},
    {"proxy_not_found", {CURLE_COULDNT_RESOLVE_PROXY, true}, FetchFailure::ProxyUnreachable},
    {"proxy_refused_the_connection", {CURLE_COULDNT_CONNECT, true}, FetchFailure::ProxyUnreachable},
    {"no_connection_to_the_proxy_in_time", {CURLE_OPERATION_TIMEDOUT, true},
     FetchFailure::ProxyUnreachable},
    {"no_answer_through_the_proxy_in_time", {CURLE_OPERATION_TIMEDOUT, true, 0, true, true},
     FetchFailure::ExchangeTimeout},
    {"the_proxy_refused_the_request", {CURLE_PROXY, true, 0, true}, FetchFailure::ProxyRefused},
    {"a_sign_in_demanded_for_the_tunnel", {CURLE_RECV_ERROR, true, 407, true, true},
     FetchFailure::ProxySignInFailed},
    {"the_tunnel_refused", {CURLE_RECV_ERROR, true, 403, true, true}, FetchFailure::ProxyRefused},
    {"the_proxy_broke_off", {CURLE_RECV_ERROR, true, 0, true, true}, FetchFailure::ProxyRefused},
    {"the_proxy_sent_nothing", {CURLE_GOT_NOTHING, true, 0, true, true},
     FetchFailure::ProxyRefused},
    {"broken_inside_the_tunnel", {CURLE_RECV_ERROR, true, 200, true, true},
     FetchFailure::ConnectionBroken},
    {"untrusted_inside_the_tunnel", {CURLE_PEER_FAILED_VERIFICATION, true, 200, true},
     FetchFailure::CertificateNotTrusted},
    {"host_not_found_by_the_proxy", {CURLE_COULDNT_RESOLVE_HOST, true, 0, true},
     FetchFailure::HostNotFound},
};

class TransferEnds : public testing::TestWithParam<EndCase> {};

TEST_P(TransferEnds, StandForTheirKindOfFailure) {
    EXPECT_EQ(engine::failureOf(GetParam().end), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Ends, TransferEnds, testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
