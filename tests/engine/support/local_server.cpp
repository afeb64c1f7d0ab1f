#include "tests/engine/support/local_server.h"

#include <stdexcept>
#include <string>
#include <thread>

#include "tests/engine/support/socket_calls.h"

namespace test_support {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(5);
constexpr int kPollStepMs = 20;

std::string loopbackHost(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

}  // namespace

void RequestLog::add(std::string entry) {
    const std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

std::vector<std::string> RequestLog::entries() const {
    const std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t RequestLog::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

void RequestLog::clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
}

LocalHttpServer::LocalHttpServer(const std::function<void(httplib::Server&)>& routes,
                                 RequestLog* log, std::size_t connections) {
    server_.new_task_queue = [connections] { return new httplib::ThreadPool(connections); };
    server_.set_keep_alive_timeout(1);
    // As servers and proxies do on kept connections: an answer written in pieces would otherwise
    // wait for the client's delayed acknowledgement of the piece before.
    server_.set_tcp_nodelay(true);
    if (log != nullptr) {
        server_.set_pre_routing_handler([log](const httplib::Request& request, httplib::Response&) {
            log->add(request.target);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("could not bind the HTTP server to 127.0.0.1");
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is only heard once the server runs, so wait for that (bounded).
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LocalHttpServer::~LocalHttpServer() {
    server_.stop();
    thread_.join();
}

std::string LocalHttpServer::host() const {
    return loopbackHost(port_);
}

std::string LocalHttpServer::url(std::string_view target) const {
    return "http://" + host() + std::string(target);
}

RawSocketServer::RawSocketServer(Serve serve, Connections connections)
    : serve_(std::move(serve)), serving_(connections) {
    listener_ = sockets::bindOnLoopback(port_, true);
    thread_ = std::thread([this] { acceptLoop(); });
}

RawSocketServer::~RawSocketServer() {
    stopping_ = true;
    thread_.join();
    for (std::thread& serving : sideBySide_) {
        serving.join();
    }
    sockets::closeSocket(listener_);
}

std::string RawSocketServer::host() const {
    return loopbackHost(port_);
}

std::string RawSocketServer::url(std::string_view target) const {
    return "http://" + host() + std::string(target);
}

void RawSocketServer::acceptLoop() {
    while (!stopping_) {
        if (!sockets::waitReadable(listener_, kPollStepMs)) {
            continue;
        }
        const int connection = sockets::acceptConnection(listener_);
        if (connection < 0) {
            continue;
        }
        ++connections_;
        if (serving_ == Connections::SideBySide) {
            sideBySide_.emplace_back([this, connection] { serveAndClose(connection); });
        } else {
            serveAndClose(connection);
        }
    }
}

void RawSocketServer::serveAndClose(int connection) {
    serve_(connection);
    sockets::closeSocket(connection);
    ++closed_;
}

std::string readRequestHead(int socket, std::chrono::milliseconds limit) {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !sockets::waitReadable(socket, static_cast<int>(left.count()))) {
            return {};
        }
        const long got = sockets::receiveSome(socket, buffer, sizeof buffer);
        if (got <= 0) {
            return {};
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

void writeAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const long sent = sockets::sendSome(socket, bytes.data(), bytes.size());
        if (sent <= 0) {
            return;  // the peer has gone; the test sees that on the client side
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void resetOnClose(int socket) {
    sockets::closeWithReset(socket);
}

void waitForPeerClose(int socket, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        if (sockets::waitReadable(socket, kPollStepMs) &&
            sockets::receiveSome(socket, buffer, sizeof buffer) <= 0) {
            return;
        }
    }
}

RefusingPort::RefusingPort(int port) : port_(port) {
    fd_ = sockets::bindOnLoopback(port_, false);
}

RefusingPort::~RefusingPort() {
    sockets::closeSocket(fd_);
}

UnansweredPort::UnansweredPort() : listener_(sockets::bindOnLoopback(port_, true, 0)) {
    // The queue of a listener with backlog 0 holds one connection; the second already waits
    // beside it, so every later handshake is dropped.
    for (int& filler : fillers_) {
        filler = sockets::startConnecting(port_);
    }
    // Lets the fillers' handshakes finish before any client comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

UnansweredPort::~UnansweredPort() {
    for (const int filler : fillers_) {
        if (filler >= 0) {
            sockets::closeSocket(filler);
        }
    }
    sockets::closeSocket(listener_);
}

RedirectToAnotherServer::RedirectToAnotherServer()
    : target([](httplib::Server& server) {
          server.Get("/there", [](const httplib::Request&, httplib::Response& response) {
              response.set_content("the other server", "text/plain");
          });
      }),
      origin([this](httplib::Server& server) {
          server.Get("/here", [this](const httplib::Request&, httplib::Response& response) {
              response.set_redirect(target.url("/there"));
          });
      }) {}

}  // namespace test_support
