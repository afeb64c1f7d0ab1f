#include <winsock2.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

#include "tests/engine/support/socket_calls.h"

namespace test_support::sockets {

namespace {

SOCKET handleOf(int socket) {
    return static_cast<SOCKET>(socket);
}

void startWinsockOnce() {
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) {
        throw std::runtime_error("WSAStartup failed");
    }
}

int clampedSize(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

int bindOnLoopback(int& port, bool listening, int backlog) {
    startWinsockOnce();
    // Not inherited by processes started meanwhile, as SOCK_CLOEXEC on Debian.
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) {
        throw std::runtime_error("socket() failed");
    }
    // Winsock's SO_REUSEADDR lets a socket share a port outright, so it is set only to take over
    // a port asked for by number, one that a server of this process has just stopped using.
    const BOOL reuse = TRUE;
    if (port != 0)
        ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                     sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    int length = sizeof address;
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listening && ::listen(handle, backlog) != 0) ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(handle);
        throw std::runtime_error("could not bind a socket on 127.0.0.1:" + std::to_string(port));
    }
    port = ntohs(address.sin_port);
    return static_cast<int>(handle);
}

int startConnecting(int port) {
    startWinsockOnce();
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) {
        return -1;
    }
    u_long nonBlocking = 1;
    ::ioctlsocket(handle, FIONBIO, &nonBlocking);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);  // WSAEWOULDBLOCK
    return static_cast<int>(handle);
}

int connectToLoopback(int port) {
    startWinsockOnce();
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(handle);
        return -1;
    }
    sendWithoutDelay(static_cast<int>(handle));
    return static_cast<int>(handle);
}

void sendWithoutDelay(int socket) {
    const BOOL on = TRUE;
    ::setsockopt(handleOf(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                 sizeof on);
}

void closeSocket(int socket) {
    ::closesocket(handleOf(socket));
}

bool waitReadable(int socket, int timeoutMs) {
    WSAPOLLFD waiting{handleOf(socket), POLLRDNORM, 0};
    return ::WSAPoll(&waiting, 1, timeoutMs) > 0;
}

int acceptConnection(int listener) {
    const SOCKET connection = ::accept(handleOf(listener), nullptr, nullptr);
    return connection == INVALID_SOCKET ? -1 : static_cast<int>(connection);
}

long receiveSome(int socket, char* buffer, std::size_t size) {
    return ::recv(handleOf(socket), buffer, clampedSize(size), 0);
}

long sendSome(int socket, const char* bytes, std::size_t size) {
    // Winsock raises no signal for a peer that has gone.
    return ::send(handleOf(socket), bytes, clampedSize(size), 0);
}

void closeWithReset(int socket) {
    const linger abortive{1, 0};
    ::setsockopt(handleOf(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                 sizeof abortive);
}

}  // namespace test_support::sockets
