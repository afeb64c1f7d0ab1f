// Stand-ins for the search engines on 127.0.0.1, for the tests that drive the real program. The
// program reaches them as its HTTP proxy (libcurl's http_proxy variable), so its requests for the
// engines' own hosts arrive here and none leaves the machine, and no name is looked up.
//   stand_in_engines <log file> answer [<row>:<milliseconds>]
//       answers every row with a page holding its markers around a value
//       (distinctResultValues); the first request for the given row waits that long before it is
//       answered (20 s at most)
//   stand_in_engines <log file> silent
//       accepts connections and never answers
// Prints "127.0.0.1:<port>" on its first line. Every request target (answer) or connection
// (silent) is appended to the log file as it arrives, one a line. Runs until SIGTERM or SIGINT,
// two minutes at most.
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/support/local_server.h"
#include "tests/window/fixture_site.h"

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

int usage() {
    std::cerr << "usage: stand_in_engines <log file> answer [<row>:<milliseconds>]\n"
                 "       stand_in_engines <log file> silent\n";
    return 2;
}

// Runs until a stop signal or the bound, calling `step` every 20 ms.
template <typename Step>
void serveUntilStopped(Step&& step) {
    const auto bound = std::chrono::steady_clock::now() + 2min;
    while (stopRequested == 0 && std::chrono::steady_clock::now() < bound) {
        step();
        std::this_thread::sleep_for(20ms);
    }
    step();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return usage();
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    std::ofstream log(argv[1], std::ios::app);
    const std::string mode = argv[2];

    if (mode == "silent" && argc == 3) {
        std::atomic<int> logged{0};
        test_support::RawSocketServer server([](int socket) {
            // Holds the connection until the client lets it go.
            test_support::waitForPeerClose(socket, 2min);
        });
        std::cout << server.host() << std::endl;
        serveUntilStopped([&] {
            for (; logged < server.connectionCount(); ++logged)
                log << "connection" << std::endl;
        });
        return 0;
    }
    if (mode != "answer" || argc > 4)
        return usage();

    window_test::FixtureSite site(window_test::distinctResultValues());
    std::jthread slowRow;
    if (argc == 4) {
        const std::string slow = argv[3];
        const std::size_t colon = slow.find(':');
        if (colon == std::string::npos)
            return usage();
        const int row = std::stoi(slow.substr(0, colon));
        const std::chrono::milliseconds wait(std::stoi(slow.substr(colon + 1)));
        site.holdRow(row);
        slowRow = std::jthread([&site, wait](std::stop_token stop) {
            bool held = false;
            while (!held && !stop.stop_requested())
                held = site.waitUntilHeld(100ms);
            const auto until = std::chrono::steady_clock::now() + wait;
            while (held && !stop.stop_requested() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(10ms);
            site.release();
        });
    }
    const std::string host = site.settings().hostBaidu;
    std::cout << host << std::endl;
    std::size_t logged = 0;
    serveUntilStopped([&] {
        const std::vector<std::string> targets = site.targets();
        for (; logged < targets.size(); ++logged)
            log << targets[logged] << std::endl;
    });
    return 0;
}
