#include "tests/engine/support/local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace test_support {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(5);
constexpr int kPollStepMs = 20;

// A listening TCP socket on 127.0.0.1 at a free port.
int listenOnLoopback(int& port, int backlog = 16) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket() failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("could not listen on 127.0.0.1");
    }
    // Set after the bind, so that the port picked was nobody's. The connections accepted inherit
    // it, so that once the server stops, a RefusingPort can hold the port while they still close.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    port = ntohs(address.sin_port);
    return fd;
}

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
                                 RequestLog* log) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(2); };
    server_.set_keep_alive_timeout(1);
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

RawSocketServer::RawSocketServer(Serve serve) : serve_(std::move(serve)) {
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { acceptLoop(); });
}

RawSocketServer::~RawSocketServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawSocketServer::host() const {
    return loopbackHost(port_);
}

std::string RawSocketServer::url(std::string_view target) const {
    return "http://" + host() + std::string(target);
}

void RawSocketServer::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollStepMs) <= 0) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        ++connections_;
        serve_(connection);
        ::close(connection);
        ++closed_;
    }
}

std::string readRequestHead(int socket, std::chrono::milliseconds limit) {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return {};
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

void writeAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return;  // the peer has gone; the test sees that on the client side
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void resetOnClose(int socket) {
    const linger abortive{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

void waitForPeerClose(int socket, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, kPollStepMs) > 0 && ::recv(socket, buffer, sizeof buffer, 0) <= 0) {
            return;
        }
    }
}

RefusingPort::RefusingPort(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A stopped server's connections may still be closing on the port (see listenOnLoopback).
    const int reuse = 1;
    if (fd_ >= 0 && port != 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("could not bind a socket on 127.0.0.1:" + std::to_string(port));
    }
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    ::close(fd_);
}

}  // namespace test_support

namespace test_support {

UnansweredPort::UnansweredPort() : listener_(listenOnLoopback(port_, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    // The queue of a listener with backlog 0 holds one connection; the second already waits
    // beside it, so every later handshake is dropped.
    for (int& filler : fillers_) {
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (filler >= 0) {
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    // Lets the fillers' handshakes finish before any client comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

UnansweredPort::~UnansweredPort() {
    for (const int filler : fillers_) {
        if (filler >= 0) {
            ::close(filler);
        }
    }
    ::close(listener_);
}

}  // namespace test_support
