#include "bench/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "bench/child_process.h"

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

// Reads what Xvfb writes to the display pipe: the display number and a newline.
std::string readDisplayNumber(int fd, pid_t pid) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[32];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
            if (number.find('\n') != std::string::npos) {
                number.resize(number.find('\n'));
                return number;
            }
        }
        if (!isRunning(pid))
            break;
    }
    return {};
}

}  // namespace

XvfbServer::XvfbServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe for Xvfb's display number");
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to Xvfb
    const std::string displayFd = std::to_string(pipeFds[1]);
    const std::vector<std::string> arguments{"Xvfb",      "-displayfd",  displayFd, "-screen",
                                             "0",         "1024x768x24", "-dpi",    "96",
                                             "-nolisten", "tcp"};
    try {
        pid_ = spawnProgram("Xvfb", arguments, currentEnvironment(), /*searchPath=*/true,
                            /*quiet=*/true);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw;
    }
    close(pipeFds[1]);
    const std::string number = readDisplayNumber(pipeFds[0], pid_);
    close(pipeFds[0]);
    if (number.empty()) {
        endProcess(pid_);
        throw std::runtime_error("Xvfb did not report a display in time (is it installed?)");
    }
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    endProcess(pid_);
}
