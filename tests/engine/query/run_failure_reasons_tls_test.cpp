// The certificate case of the failure reasons' table, against an https server whose certificate
// nobody trusts. The server is made with OpenSSL, which the Windows build has not: there,
// tls_trust_test.py shows the same kind coming from the Windows libcurl.
#include <memory>
#include <string>

#include "tests/engine/query/support/run_failure_reasons.h"
#include "tests/engine/support/tls_server.h"

namespace run_failure_reasons {
namespace {

const ReasonCase kCertificateCases[] = {
    {"certificate_not_trusted", 9,
     redirect(9,
              [](const engine::Settings&, Surroundings& around) {
                  auto untrusted = std::make_shared<test_support::SelfSignedTlsServer>();
                  around.server = untrusted;
                  around.afterRun = [untrusted = untrusted.get()] {
                      // The certificate was seen, then refused.
                      EXPECT_GE(untrusted->handshakesSeen(), 1);
                  };
                  return untrusted->url("/");
              }),
     engine::FetchFailure::CertificateNotTrusted, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Certificate, RunFailureReasons, testing::ValuesIn(kCertificateCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace run_failure_reasons
