#include <poll.h>
#include <unistd.h>

#include "engine/request/socket_input.h"

namespace engine {

bool inputWaiting(curl_socket_t socket) {
    pollfd waiting{socket, POLLIN, 0};
    return ::poll(&waiting, 1, 0) != 0;  // an error is no connection to reuse either
}

int closeSocket(curl_socket_t socket) {
    return ::close(socket);
}

}  // namespace engine
