// The two socket calls the kept connections make on sockets libcurl opened, each platform in its
// own way (socket_input_posix.cpp, socket_input_windows.cpp).
#pragma once

#include <curl/curl.h>

namespace engine {

// True when `socket` has bytes waiting to be read, or its peer's end of the connection (an
// orderly close, a reset): whatever it is, no answer to a request yet to be sent.
bool inputWaiting(curl_socket_t socket);

// Closes `socket` as CURLOPT_CLOSESOCKETFUNCTION must: 0 once it is closed.
int closeSocket(curl_socket_t socket);

}  // namespace engine
