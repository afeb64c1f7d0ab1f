#include <winsock2.h>

#include "engine/request/socket_input.h"

namespace engine {

bool inputWaiting(curl_socket_t socket) {
    WSAPOLLFD waiting{socket, POLLRDNORM, 0};
    return ::WSAPoll(&waiting, 1, 0) != 0;  // an error is no connection to reuse either
}

int closeSocket(curl_socket_t socket) {
    return ::closesocket(socket);
}

}  // namespace engine
