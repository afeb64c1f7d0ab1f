// An https server on 127.0.0.1 whose certificate nobody trusts: a key and a self-signed
// certificate for 127.0.0.1 are made when the server starts. A client that checks certificates
// ends the handshake; one that does not gets a 200 page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tests/engine/support/local_server.h"

namespace test_support {

class SelfSignedTlsServer {
  public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    std::string url(std::string_view target) const;  // "https://127.0.0.1:<port>" + target
    // Handshakes that got as far as the client's answer to the certificate.
    int handshakesSeen() const { return server_->connectionCount(); }

  private:
    struct Context;
    std::unique_ptr<Context> context_;
    std::unique_ptr<RawSocketServer> server_;
};

}  // namespace test_support
