#include "engine/request/run_connections.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/request/ascii_case.h"
#include "engine/request/fetch.h"
#include "engine/request/libcurl.h"
#include "engine/request/socket_input.h"

namespace engine {

Server serverOf(const std::string& url) {
    CurlUrl parsed;
    if (parsed.set(url, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return Server{"", url, ""};
    }
    return Server{asciiLowerCase(parsed.get(CURLUPART_SCHEME)),
                  asciiLowerCase(parsed.get(CURLUPART_HOST)),
                  parsed.get(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

RunConnections::RunConnections() : routes_(std::make_unique<Routes>()) {}

RunConnections::~RunConnections() = default;

void ServerConnections::MultiHandleDeleter::operator()(CURLM* multi) const {
    libcurl().multi_cleanup(multi);  // closes the connections it holds
}

void RunConnections::Routes::ShareDeleter::operator()(CURLSH* share) const {
    libcurl().share_cleanup(share);
}

CURLM* ServerConnections::prepare(CURL* easy) {
    if (multi_ && !multiplexed_ && anyInputWaiting()) {
        multi_.reset();
    }
    if (!multi_) {
        multi_.reset(libcurl().multi_init());
        if (!multi_) {
            throw FetchError("could not create the libcurl handle that keeps connections");
        }
    }
    setOption(easy, CURLOPT_SHARE, sessions_);
    // libcurl calls these with the connection's own copy of the pointer, also once the transfer
    // that made the connection is over: `this` lives as long as the multi handle.
    setOption(easy, CURLOPT_SOCKOPTFUNCTION, &ServerConnections::socketOpened);
    setOption(easy, CURLOPT_SOCKOPTDATA, static_cast<void*>(this));
    setOption(easy, CURLOPT_CLOSESOCKETFUNCTION, &ServerConnections::closeSocket);
    setOption(easy, CURLOPT_CLOSESOCKETDATA, static_cast<void*>(this));
    return multi_.get();
}

void ServerConnections::transferred(CURL* easy) {
    long version = CURL_HTTP_VERSION_NONE;
    libcurl().easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    multiplexed_ = version != CURL_HTTP_VERSION_NONE && version != CURL_HTTP_VERSION_1_0 &&
                   version != CURL_HTTP_VERSION_1_1;
}

int ServerConnections::socketOpened(void* self, curl_socket_t socket,
                                    curlsocktype purpose) noexcept {
    if (purpose == CURLSOCKTYPE_IPCXN) {
        try {
            static_cast<ServerConnections*>(self)->open_.insert(socket);
        } catch (...) {
            return CURL_SOCKOPT_ERROR;  // unwatched, it is not used
        }
    }
    return CURL_SOCKOPT_OK;
}

int ServerConnections::closeSocket(void* self, curl_socket_t socket) noexcept {
    static_cast<ServerConnections*>(self)->open_.erase(socket);
    return engine::closeSocket(socket);
}

bool ServerConnections::anyInputWaiting() const {
    return std::any_of(open_.begin(), open_.end(), inputWaiting);
}

ServerConnections& RunConnections::Routes::forServer(const ProxyRoute& route,
                                                     const Server& server) {
    auto found = byRoute_.find(RouteKey(route));
    if (found == byRoute_.end()) {
        Route made;
        made.sessions.reset(libcurl().share_init());
        if (!made.sessions) {
            throw FetchError("could not create the libcurl share that keeps TLS sessions");
        }
        // Name look-ups too: they outlive a server's connections closed for input waiting.
        for (const curl_lock_data shared : {CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS}) {
            if (libcurl().share_setopt(made.sessions.get(), CURLSHOPT_SHARE, shared) !=
                CURLSHE_OK) {
                throw FetchError("libcurl refused to keep TLS sessions and name look-ups");
            }
        }
        found = byRoute_.emplace(RouteKey(route), std::move(made)).first;
    }
    std::unique_ptr<ServerConnections>& kept = found->second.byServer[server];
    if (!kept) {
        kept = std::make_unique<ServerConnections>(found->second.sessions.get());
    }
    return *kept;
}

}  // namespace engine
