// A TCP relay on 127.0.0.1 in front of one local server, adding a network's latency to loopback,
// which has none (and these machines have no kernel delay queue): each direction's bytes arrive
// half a round trip after they were sent, and a new connection's first bytes from the client wait
// one more round trip, as the TCP handshake would hold them.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class LatencyRelay {
  public:
    LatencyRelay(int serverPort, std::chrono::milliseconds roundTrip);
    ~LatencyRelay();
    LatencyRelay(const LatencyRelay&) = delete;
    LatencyRelay& operator=(const LatencyRelay&) = delete;

    std::string host() const;  // "127.0.0.1:<port>"
    // Connections accepted so far.
    int connectionCount() const { return connections_.load(); }

  private:
    void acceptLoop();

    const int serverPort_;
    const std::chrono::milliseconds roundTrip_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex pumpsMutex_;
    std::vector<std::jthread> pumps_;
    std::jthread acceptor_;
};

}  // namespace bench
