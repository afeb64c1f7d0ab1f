// The kind of failure a transfer stands for that libcurl ended with an error code.
#pragma once

#include "engine/request/fetch.h"

namespace engine {

// How the transfer stood when libcurl ended it.
struct TransferEnd {
    int code = 0;               // libcurl's CURLcode
    bool throughProxy = false;  // the connection was a proxy's
    long tunnelStatus = 0;      // the proxy's answer to CONNECT; 0 when none came
    bool connected = false;     // a connection stood
    bool requestSent = false;   // a request went out on it
    bool inHead = false;        // an answer's head was arriving
};

FetchFailure failureOf(const TransferEnd& end);

}  // namespace engine
