#include <string_view>

#include "engine/internal/libcurl.h"
#include "engine/internal/tls_trust.h"

namespace engine {

// The PEM bundle written into the program at build time (trusted_certificates.cpp).
extern const std::string_view kTrustedCertificates;

void setTrustedCertificates(CURL* handle) {
    // With a store of its own, libcurl verifies the chain and the host name itself instead of
    // leaving it to Schannel, whose checks differ between Windows and Wine (Wine checks none).
    curl_blob certificates{const_cast<char*>(kTrustedCertificates.data()),
                           kTrustedCertificates.size(), CURL_BLOB_NOCOPY};
    setOption(handle, CURLOPT_CAINFO_BLOB, &certificates);
    // Revocation is still asked of Windows; a certificate that names no reachable revocation
    // list or responder is not refused for that alone.
    setOption(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
}

}  // namespace engine
