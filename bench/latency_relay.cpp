#include "bench/latency_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "tests/engine/support/socket_calls.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopCheckMs = 20;  // how often a waiting thread looks whether the relay stops

// Both ends of one relayed connection; closed when both directions are done.
struct Connection {
    int client = -1;
    int server = -1;
    ~Connection() {
        close(client);
        close(server);
    }
};

// One direction: what `from` sends reaches `to` at its due time, in order. Bytes read before
// `holdUntil` are due as if read then. The end of the stream is passed on as a half close.
void pump(int from, int to, Clock::duration oneWay, Clock::time_point holdUntil,
          const std::atomic<bool>& stopping) {
    struct Piece {
        Clock::time_point due;
        std::optional<std::string> bytes;  // none: the sender has ended
    };
    std::deque<Piece> queue;
    bool ended = false;
    char buffer[64 * 1024];
    while (!stopping) {
        const Clock::time_point now = Clock::now();
        while (!queue.empty() && queue.front().due <= now) {
            Piece& piece = queue.front();
            if (!piece.bytes) {
                shutdown(to, SHUT_WR);
                return;
            }
            std::string_view left = *piece.bytes;
            while (!left.empty()) {
                const ssize_t sent = send(to, left.data(), left.size(), MSG_NOSIGNAL);
                if (sent <= 0) {
                    return;  // the receiver has gone
                }
                left.remove_prefix(static_cast<std::size_t>(sent));
            }
            queue.pop_front();
        }
        // Woken by the next piece's due time to the microsecond, not to poll's millisecond.
        Clock::duration wait = std::chrono::milliseconds(kStopCheckMs);
        if (!queue.empty()) {
            wait = std::clamp<Clock::duration>(queue.front().due - Clock::now(),
                                               Clock::duration::zero(), wait);
        }
        if (ended) {
            std::this_thread::sleep_for(wait);
            continue;
        }
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait);
        const timespec timeout{static_cast<time_t>(nanoseconds.count() / 1'000'000'000),
                               static_cast<long>(nanoseconds.count() % 1'000'000'000)};
        pollfd readable{from, POLLIN, 0};
        if (ppoll(&readable, 1, &timeout, nullptr) <= 0) {
            continue;
        }
        const ssize_t got = recv(from, buffer, sizeof buffer, 0);
        const Clock::time_point sentAt = std::max(Clock::now(), holdUntil);
        if (got <= 0) {
            queue.push_back({sentAt + oneWay, std::nullopt});
            ended = true;
        } else {
            queue.push_back({sentAt + oneWay, std::string(buffer, static_cast<std::size_t>(got))});
        }
    }
}

}  // namespace

LatencyRelay::LatencyRelay(int serverPort, std::chrono::milliseconds roundTrip)
    : serverPort_(serverPort), roundTrip_(roundTrip) {
    listener_ = test_support::sockets::bindOnLoopback(port_, true, 64);
    acceptor_ = std::jthread([this] { acceptLoop(); });
}

LatencyRelay::~LatencyRelay() {
    stopping_ = true;
    acceptor_.join();
    {
        const std::lock_guard lock(pumpsMutex_);
        pumps_.clear();  // joins them
    }
    test_support::sockets::closeSocket(listener_);
}

std::string LatencyRelay::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void LatencyRelay::acceptLoop() {
    const auto oneWay = std::chrono::duration_cast<Clock::duration>(roundTrip_) / 2;
    while (!stopping_) {
        if (!test_support::sockets::waitReadable(listener_, kStopCheckMs)) {
            continue;
        }
        const int client = test_support::sockets::acceptConnection(listener_);
        if (client < 0) {
            continue;
        }
        const Clock::time_point accepted = Clock::now();
        ++connections_;
        auto connection = std::make_shared<Connection>();
        connection->client = client;
        connection->server = test_support::sockets::connectToLoopback(serverPort_);
        if (connection->server < 0) {
            continue;  // the client sees its connection closed
        }
        test_support::sockets::sendWithoutDelay(client);
        const auto direction = [this, connection](int from, int to, Clock::duration oneWay,
                                                  Clock::time_point holdUntil) {
            // The sockets close as the second direction lets go of the connection.
            return std::jthread([this, connection, from, to, oneWay, holdUntil] {
                pump(from, to, oneWay, holdUntil, stopping_);
            });
        };
        const std::lock_guard lock(pumpsMutex_);
        // The client's first bytes wait the handshake's round trip; the server's answer only
        // its half.
        pumps_.push_back(direction(client, connection->server, oneWay, accepted + roundTrip_));
        pumps_.push_back(direction(connection->server, client, oneWay, accepted));
    }
}

}  // namespace bench
