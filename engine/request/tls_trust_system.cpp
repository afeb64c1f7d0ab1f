#include "engine/request/tls_trust.h"

namespace engine {

void setTrustedCertificates(CURL*) {
    // libcurl's default store is the system's, kept current by its package manager.
}

}  // namespace engine
