#include "tests/engine/support/tls_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/engine/support/socket_calls.h"

namespace test_support {

namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* object) const { Free(object); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using SslContext = std::unique_ptr<SSL_CTX, Freer<SSL_CTX, SSL_CTX_free>>;
using Ssl = std::unique_ptr<SSL, Freer<SSL, SSL_free>>;

void require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("self-signed TLS server: ") + what);
    }
}

// A certificate for 127.0.0.1, valid from now for a day, signed with its own key: right in every
// field but its issuer, whom no certificate store knows.
Certificate selfSigned(EVP_PKEY* key) {
    Certificate certificate(X509_new());
    require(certificate != nullptr, "X509_new");
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX extensions;
    X509V3_set_ctx_nodb(&extensions);
    X509V3_set_ctx(&extensions, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    X509_EXTENSION* altName =
        X509V3_EXT_conf_nid(nullptr, &extensions, NID_subject_alt_name, "IP:127.0.0.1");
    require(altName != nullptr, "subjectAltName");
    X509_add_ext(certificate.get(), altName, -1);
    X509_EXTENSION_free(altName);
    X509_set_pubkey(certificate.get(), key);
    require(X509_sign(certificate.get(), key, EVP_sha256()) > 0, "X509_sign");
    return certificate;
}

}  // namespace

struct SelfSignedTlsServer::Context {
    Key key{EVP_EC_gen("P-256")};
    Certificate certificate;
    SslContext ssl{SSL_CTX_new(TLS_server_method())};
};

SelfSignedTlsServer::SelfSignedTlsServer() : context_(std::make_unique<Context>()) {
    require(context_->key != nullptr && context_->ssl != nullptr, "key or context");
    context_->certificate = selfSigned(context_->key.get());
    require(SSL_CTX_use_certificate(context_->ssl.get(), context_->certificate.get()) == 1 &&
                SSL_CTX_use_PrivateKey(context_->ssl.get(), context_->key.get()) == 1,
            "certificate or key refused");
    server_ = std::make_unique<RawSocketServer>([this](int socket) {
        Ssl ssl(SSL_new(context_->ssl.get()));
        if (!ssl || SSL_set_fd(ssl.get(), socket) != 1 || SSL_accept(ssl.get()) != 1) {
            return;  // the client did not trust the certificate, or went away
        }
        const std::string_view answer =
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        SSL_write(ssl.get(), answer.data(), static_cast<int>(answer.size()));
        SSL_shutdown(ssl.get());
    });
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
    server_.reset();  // its thread uses the context
}

std::string SelfSignedTlsServer::url(std::string_view target) const {
    return "https://" + server_->host() + std::string(target);
}

struct TlsFront::Context {
    Key key{EVP_EC_gen("P-256")};
    Certificate certificate;
    SslContext ssl{SSL_CTX_new(TLS_server_method())};
};

TlsFront::TlsFront(int serverPort)
    : context_(std::make_unique<Context>()), serverPort_(serverPort) {
    require(context_->key != nullptr && context_->ssl != nullptr, "key or context");
    context_->certificate = selfSigned(context_->key.get());
    require(SSL_CTX_use_certificate(context_->ssl.get(), context_->certificate.get()) == 1 &&
                SSL_CTX_use_PrivateKey(context_->ssl.get(), context_->key.get()) == 1 &&
                SSL_CTX_set_min_proto_version(context_->ssl.get(), TLS1_3_VERSION) == 1,
            "certificate, key or version refused");
    front_ = std::make_unique<RawSocketServer>([this](int client) { carry(client); });
}

TlsFront::~TlsFront() {
    stopping_ = true;  // a connection being carried ends within a poll step
    front_.reset();
}

std::string TlsFront::url(std::string_view target) const {
    return "https://127.0.0.1:" + std::to_string(port()) + std::string(target);
}

std::string TlsFront::certificatePem() const {
    const std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> memory(BIO_new(BIO_s_mem()));
    require(memory && PEM_write_bio_X509(memory.get(), context_->certificate.get()) == 1,
            "PEM_write_bio_X509");
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

void TlsFront::carry(int client) {
    sockets::sendWithoutDelay(client);
    Ssl ssl(SSL_new(context_->ssl.get()));
    if (!ssl || SSL_set_fd(ssl.get(), client) != 1 || SSL_accept(ssl.get()) != 1) {
        return;
    }
    const int server = sockets::connectToLoopback(serverPort_);
    if (server < 0) {
        return;
    }
    char buffer[16 * 1024];
    while (!stopping_) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // Bytes OpenSSL has already taken off the socket are read without waiting.
        if (SSL_pending(ssl.get()) == 0 && ::poll(ends, 2, 20) <= 0) {
            continue;
        }
        if (SSL_pending(ssl.get()) > 0 || (ends[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const int got = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (got <= 0) {
                if (SSL_get_error(ssl.get(), got) == SSL_ERROR_WANT_READ) {
                    continue;  // a record that held no data, such as a key update
                }
                break;
            }
            if (::send(server, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) {
                break;
            }
        }
        if (ends[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const long got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0 || SSL_write(ssl.get(), buffer, static_cast<int>(got)) != got) {
                break;
            }
        }
    }
    SSL_shutdown(ssl.get());
    ::close(server);
}

}  // namespace test_support
