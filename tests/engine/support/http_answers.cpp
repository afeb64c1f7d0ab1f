#include "tests/engine/support/http_answers.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "tests/engine/support/local_server.h"

namespace test_support {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kGarbageTailBytes = 2048;
constexpr std::size_t kGarbageBytes = 1500;
constexpr std::size_t kPastTheLimit = 4096;  // how far the oversize faults go past the limit
constexpr std::size_t kFillerChunk = 8192;

std::string head(std::string_view status, const std::string& contentType, bool keepOpen = false) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + contentType +
           (keepOpen ? "\r\n" : "\r\nConnection: close\r\n");
}

std::string withLength(std::string_view status, const std::string& contentType,
                       const std::string& body, bool keepOpen = false) {
    return head(status, contentType, keepOpen) + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string chunkedHead(const std::string& contentType) {
    return head("200 OK", contentType) + "Transfer-Encoding: chunked\r\n\r\n";
}

std::string chunk(std::string_view data) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + std::string(data) + "\r\n";
}

std::string randomBytes(unsigned seed, std::size_t count) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// The head with the whole body's length, and the first half of the body.
std::string halfOf(const Answer& answer) {
    const std::string whole = withLength("200 OK", answer.contentType, answer.body);
    return whole.substr(0, whole.size() - answer.body.size() / 2 - answer.body.size() % 2);
}

}  // namespace

bool writeAnswer(int socket, const Answer& answer, Fault fault) {
    const std::size_t overLimit = answer.bodyLimit + kPastTheLimit;
    const bool keepOpen = answer.keepOpen;
    switch (fault) {
        case Fault::None:
        case Fault::NoMarkers:
        case Fault::CutAfterValue:
        case Fault::EmptyValue:
        case Fault::EmptyBody:
            // The page faults are in the body the engine made.
            writeAll(socket, withLength("200 OK", answer.contentType, answer.body, keepOpen));
            return keepOpen;
        case Fault::NotFoundPage:
            writeAll(socket,
                     withLength("404 Not Found", answer.contentType, answer.body, keepOpen));
            return keepOpen;
        case Fault::Redirect:
            writeAll(socket, "HTTP/1.1 302 Found\r\nLocation: " + answer.location +
                                 "\r\nContent-Length: 0\r\n" +
                                 (keepOpen ? "" : "Connection: close\r\n") + "\r\n");
            return keepOpen;
        case Fault::ErrorStatus:
            writeAll(socket, withLength("500 Internal Server Error", answer.contentType,
                                        answer.body, keepOpen));
            return keepOpen;
        case Fault::GarbageTail:
            writeAll(socket,
                     withLength("200 OK", answer.contentType,
                                answer.body + randomBytes(answer.randomSeed, kGarbageTailBytes),
                                keepOpen));
            return keepOpen;
        case Fault::Slow: {
            writeAll(socket, chunkedHead(answer.contentType));
            const std::size_t third = answer.body.size() / 3 + 1;
            for (std::size_t at = 0; at < answer.body.size(); at += third) {
                std::this_thread::sleep_for(3ms);
                writeAll(socket, chunk(std::string_view(answer.body).substr(at, third)));
            }
            writeAll(socket, "0\r\n\r\n");
            return false;
        }
        case Fault::Stall:
            writeAll(socket, halfOf(answer));
            waitForPeerClose(socket, 3s);
            return false;
        case Fault::Reset:
            writeAll(socket, halfOf(answer));
            std::this_thread::sleep_for(2ms);
            resetOnClose(socket);
            return false;
        case Fault::Oversize: {
            // The filler goes out piece by piece: no server thread holds a body past the limit.
            const std::size_t length = answer.body.size() + overLimit;
            writeAll(socket, head("200 OK", answer.contentType) + "Content-Length: " +
                                 std::to_string(length) + "\r\n\r\n" + answer.body);
            const std::string filler(kFillerChunk, 'x');
            for (std::size_t sent = 0; sent < overLimit; sent += kFillerChunk) {
                writeAll(socket, std::string_view(filler).substr(0, overLimit - sent));
            }
            return false;
        }
        case Fault::OversizeChunked: {
            writeAll(socket, chunkedHead(answer.contentType) + chunk(answer.body));
            const std::string filler = chunk(std::string(kFillerChunk, 'x'));
            for (std::size_t sent = 0; sent < overLimit; sent += kFillerChunk) {
                writeAll(socket, filler);
            }
            return false;  // closed without the last chunk
        }
        case Fault::Garbage: {
            std::string bytes = randomBytes(answer.randomSeed, kGarbageBytes);
            bytes[0] = '\x01';  // never the start of a status line
            writeAll(socket, bytes);
            return false;
        }
    }
    return false;
}

void writeStatus(int socket, std::string_view status) {
    writeAll(socket, "HTTP/1.1 " + std::string(status) +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

std::string requestTarget(std::string_view head) {
    const std::size_t from = head.find(' ');
    const std::size_t to = head.find_first_of(" \r\n", from + 1);
    if (from == std::string_view::npos || to == std::string_view::npos) {
        return {};
    }
    return std::string(head.substr(from + 1, to - from - 1));
}

std::string requestHost(std::string_view head) {
    for (std::size_t line = head.find("\r\n"); line != std::string_view::npos;
         line = head.find("\r\n", line + 2)) {
        const std::string_view rest = head.substr(line + 2);
        if (rest.size() > 5 && strncasecmp(rest.data(), "host:", 5) == 0) {
            const std::string_view value = rest.substr(5, rest.find("\r\n") - 5);
            const std::size_t start = value.find_first_not_of(" \t");
            const std::size_t end = value.find_last_not_of(" \t");
            return start == std::string_view::npos
                       ? std::string()
                       : std::string(value.substr(start, end - start + 1));
        }
    }
    return {};
}

}  // namespace test_support
