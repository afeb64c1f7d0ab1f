// The few socket calls of the bare TCP servers, each platform in its own way
// (socket_calls_posix.cpp, socket_calls_windows.cpp). A socket is an int on both: Winsock's
// handles are small kernel handles.
#pragma once

#include <cstddef>

namespace test_support::sockets {

// A TCP socket bound to 127.0.0.1 at `port`, or at a free port when `port` is 0, which `port` then
// receives; listening when `listening`, with a queue of `backlog` connections. The address may be
// taken again while connections of an earlier socket on it still close, and the connections a
// listener accepts inherit that, so that a port whose server has stopped can be held at once by
// a socket of the next (RefusingPort). Throws std::runtime_error when it cannot be had.
int bindOnLoopback(int& port, bool listening, int backlog = 16);
// A socket that has begun connecting to 127.0.0.1:`port` without waiting for the handshake, or -1.
int startConnecting(int port);
// A socket connected to 127.0.0.1:`port`, sending without Nagle's delay, or -1 when refused.
int connectToLoopback(int port);
// Makes `socket` send what it is given at once, without Nagle's delay.
void sendWithoutDelay(int socket);
void closeSocket(int socket);
// True once `socket` can be read (or accepted from) within `timeoutMs`.
bool waitReadable(int socket, int timeoutMs);
// The next connection on a listening socket, or -1.
int acceptConnection(int listener);
// recv and send: the bytes moved, 0 or less when the peer has gone. Sending never raises a signal.
long receiveSome(int socket, char* buffer, std::size_t size);
long sendSome(int socket, const char* bytes, std::size_t size);
// Makes the coming close send a TCP reset instead of an orderly end.
void closeWithReset(int socket);

}  // namespace test_support::sockets
