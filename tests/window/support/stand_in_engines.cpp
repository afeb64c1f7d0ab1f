// Stand-ins for the search engines on 127.0.0.1, for the tests that drive the real program. The
// program reaches them as its HTTP proxy (libcurl's http_proxy variable), so its requests for the
// engines' own hosts arrive here and none leaves the machine, and no name is looked up.
//   stand_in_engines <log file> answer [<row>:<milliseconds>] [loop:<row>] [bare:<row>]
//                    [wall:<row>] [nothing:<row>] [today:<row>]
//       answers every row with a page holding its markers around a value
//       (distinctResultValues); the first request for the given row waits that long before it is
//       answered (20 s at most); the first request for a loop row is redirected without end,
//       and the first for a bare row gets a page without its markers; the first for a wall,
//       nothing or today row (of Baidu, Google or Sogou) is answered as today's engine does: with
//       a redirect to its verification page, its "nothing found" page, or its page of today's
//       form holding the row's value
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
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/support/local_server.h"
#include "tests/window/support/fixture_site.h"

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

int usage() {
    std::cerr << "usage: stand_in_engines <log file> answer [<row>:<milliseconds>] [loop:<row>] "
                 "[bare:<row>] [wall:<row>] [nothing:<row>] [today:<row>]\n"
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
    if (mode != "answer")
        return usage();

    window_test::FixtureSite site(window_test::distinctResultValues());
    std::jthread slowRow;
    for (int argument = 3; argument < argc; ++argument) {
        const std::string option = argv[argument];
        const std::size_t colon = option.find(':');
        if (colon == std::string::npos)
            return usage();
        const std::string before = option.substr(0, colon);
        const int number = std::stoi(option.substr(colon + 1));
        using Breakage = window_test::FixtureSite::Breakage;
        const std::map<std::string, Breakage> breakages{
            {"loop", Breakage::RedirectLoop}, {"bare", Breakage::NoMarkers},
            {"wall", Breakage::Wall},         {"nothing", Breakage::NothingFound},
            {"today", Breakage::TodaysForm},
        };
        if (const auto breakage = breakages.find(before); breakage != breakages.end()) {
            site.breakNextRequest(number, breakage->second);
            continue;
        }
        if (slowRow.joinable())
            return usage();
        const int row = std::stoi(before);
        const std::chrono::milliseconds wait(number);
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
