// Which certificates an https exchange trusts, each platform in its own way
// (tls_trust_system.cpp, tls_trust_embedded.cpp).
#pragma once

#include <curl/curl.h>

namespace engine {

// Sets on `handle` the store that https servers are verified against. On Debian that is
// libcurl's default, the system's store (ca-certificates, /etc/ssl/certs, with the local roots
// update-ca-certificates adds), and nothing is set. On Windows it is Mozilla's store as the
// ca-certificates package shipped it when the program was built, embedded in the program, with the
// roots Windows trusts for the user beside it and without what its Disallowed stores hold, so that
// libcurl checks the chain itself whatever the system's TLS does or leaves out. Throws FetchError
// when libcurl refuses an option.
void setTrustedCertificates(CURL* handle);

}  // namespace engine
