// An https server on 127.0.0.1 whose certificate nobody trusts: a key and a self-signed
// certificate for 127.0.0.1 are made when the server starts. A client that checks certificates
// ends the handshake; one that does not gets a 200 page.
#pragma once

#include <atomic>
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

// An https front on 127.0.0.1 for a plain server on 127.0.0.1: each TLS connection it accepts,
// one at a time, it carries on one connection of its own to the server, byte for byte, until
// either side ends. Its certificate, made when it starts, is for 127.0.0.1 and signed with its own
// key: a client trusts it by having certificatePem() in its store. It speaks TLS 1.3 alone, so a
// handshake takes one round trip.
class TlsFront {
  public:
    explicit TlsFront(int serverPort);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    int port() const { return front_->port(); }
    std::string url(std::string_view target) const;  // "https://127.0.0.1:<port>" + target
    std::string certificatePem() const;
    int connectionCount() const { return front_->connectionCount(); }

  private:
    void carry(int client);

    struct Context;
    std::unique_ptr<Context> context_;
    const int serverPort_;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<RawSocketServer> front_;
};

}  // namespace test_support
