// Servers on 127.0.0.1 for the network tests: a real HTTP server (cpp-httplib) and a bare TCP
// server for the faults an HTTP library will not commit. Both pick a free port, run on their own
// threads and stop by themselves when destroyed.
#pragma once

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

// The request targets (path and query exactly as they arrived on the wire) that one or more
// servers received, in order of arrival. Thread-safe.
class RequestLog {
  public:
    void add(std::string entry);
    std::vector<std::string> entries() const;
    std::size_t size() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A cpp-httplib server listening on 127.0.0.1 at a free port. `routes` registers the handlers
// before the server starts. Every request's target is added to `log` (when given) before it is
// routed, so the log's order is the order in which requests arrived. It serves `connections`
// connections side by side, each until it has been idle for a second.
class LocalHttpServer {
  public:
    explicit LocalHttpServer(const std::function<void(httplib::Server&)>& routes,
                             RequestLog* log = nullptr, std::size_t connections = 2);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string host() const;                        // "127.0.0.1:<port>"
    std::string url(std::string_view target) const;  // "http://127.0.0.1:<port>" + target

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A bare TCP server on 127.0.0.1 at a free port. Each accepted connection is handed to `serve`
// and closed when `serve` returns: on the server's thread, one after another, or each on a thread
// of its own, side by side, as a proxy serves its clients' connections.
class RawSocketServer {
  public:
    using Serve = std::function<void(int socket)>;
    enum class Connections { OneAfterAnother, SideBySide };
    explicit RawSocketServer(Serve serve, Connections connections = Connections::OneAfterAnother);
    ~RawSocketServer();
    RawSocketServer(const RawSocketServer&) = delete;
    RawSocketServer& operator=(const RawSocketServer&) = delete;

    int port() const { return port_; }
    std::string host() const;
    std::string url(std::string_view target) const;
    // Connections accepted so far, and those of them served and closed.
    int connectionCount() const { return connections_.load(); }
    int closedCount() const { return closed_.load(); }

  private:
    void acceptLoop();
    void serveAndClose(int connection);

    Serve serve_;
    Connections serving_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> closed_{0};
    std::vector<std::thread> sideBySide_;  // the accepting thread's alone
    std::thread thread_;
};

// Helpers for RawSocketServer behaviours. Every wait is bounded by `limit`.
// Reads one request head (up to the blank line); returns what arrived, empty on EOF or timeout.
std::string readRequestHead(int socket, std::chrono::milliseconds limit = std::chrono::seconds(5));
void writeAll(int socket, std::string_view bytes);
// Makes the coming close send a TCP reset instead of an orderly end.
void resetOnClose(int socket);
// Returns once the peer has closed its end, or `limit` has passed.
void waitForPeerClose(int socket, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A port on 127.0.0.1 that refuses connections for as long as this object lives: the socket is
// bound but never listens, so no other server (a test running beside this one) can take the port.
// `port` 0 lets the system pick a free one; another is taken over from a server just stopped.
class RefusingPort {
  public:
    explicit RefusingPort(int port = 0);
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 whose listener never takes a connection and whose queue is full, so a
// client's connection is never made: its handshake goes unanswered until the client gives up.
// That is Linux's way with a full queue, and so Wine's; Windows itself refuses the connection.
class UnansweredPort {
  public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    int port_ = 0;
    int listener_ = -1;
    std::array<int, 2> fillers_{-1, -1};
};

// Two servers: the origin's /here redirects to the target's /there, which answers
// "the other server".
struct RedirectToAnotherServer {
    RedirectToAnotherServer();
    LocalHttpServer target;
    LocalHttpServer origin;
};

}  // namespace test_support
