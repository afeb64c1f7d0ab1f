// What a run keeps for its fetches (RunConnections, fetch.h), route by route and server by
// server: libcurl keeps a connection in the cache of the multi handle its transfer ran through,
// and TLS sessions and name look-ups in a share. One multi handle for each server on each route,
// so that a connection made on one route, or to one server, can never serve a request on
// another, whatever libcurl would match; one share for each route.
#pragma once

#include <curl/curl.h>

#include <compare>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/request/fetch.h"
#include "engine/request/proxy_route.h"

namespace engine {

// The server a URL names, as a connection is made to it: its scheme and host in lower case and
// its port (the scheme's own when the URL names none). An address libcurl cannot read is a
// server of its own, its whole text the host.
struct Server {
    std::string scheme;
    std::string host;
    std::string port;
    auto operator<=>(const Server&) const = default;
};
Server serverOf(const std::string& url);

// What tells two routes apart for keeping, field by field: the proxy libcurl is given (or none)
// and the sign-in it is to answer with.
struct RouteKey {
    std::string curlProxy;
    std::string user;
    std::string password;
    bool signInAsUser = false;
    explicit RouteKey(const ProxyRoute& route)
        : curlProxy(route.curlProxy),
          user(route.user),
          password(route.password),
          signInAsUser(route.signInAsUser) {}
    auto operator<=>(const RouteKey&) const = default;
};

// The connections kept to one server on one route. On HTTP/1 an answer is told from the next
// only by its place on the connection, so a connection that has anything waiting to be read
// before its next request (an answer past its length, an answer nobody asked for, the server's
// close) is not reused: its bytes belong to no request of the run's.
class ServerConnections {
  public:
    explicit ServerConnections(CURLSH* sessions) : sessions_(sessions) {}
    ServerConnections(const ServerConnections&) = delete;
    ServerConnections& operator=(const ServerConnections&) = delete;

    // The multi handle for `easy`'s next transfer, which is set to use the route's share and to
    // have its sockets watched here; the connections kept so far are closed first when any has
    // input waiting. Throws FetchError when libcurl cannot make the handle or refuses an option.
    CURLM* prepare(CURL* easy);
    // Takes note of the protocol `easy`'s transfer ended on: an HTTP/2 connection tells its
    // answers apart by their streams, and what its server sends between them (its settings, a
    // ping) is libcurl's to read when it reuses the connection.
    void transferred(CURL* easy);

  private:
    struct MultiHandleDeleter {
        void operator()(CURLM* multi) const;
    };
    static int socketOpened(void* self, curl_socket_t socket, curlsocktype purpose) noexcept;
    static int closeSocket(void* self, curl_socket_t socket) noexcept;
    bool anyInputWaiting() const;

    CURLSH* sessions_;
    bool multiplexed_ = false;      // the last transfer's connection was HTTP/2 or later
    std::set<curl_socket_t> open_;  // the sockets libcurl holds open for this server
    // Last: its connections close, through closeSocket, before what that uses goes.
    std::unique_ptr<CURLM, MultiHandleDeleter> multi_;
};

struct RunConnections::Routes {
    Routes() = default;
    Routes(const Routes&) = delete;
    Routes& operator=(const Routes&) = delete;

    // The connections to `server` on `route`, made at their first use. Throws FetchError when
    // libcurl cannot make the route's share.
    ServerConnections& forServer(const ProxyRoute& route, const Server& server);

  private:
    struct ShareDeleter {
        void operator()(CURLSH* share) const;
    };
    // The connections close before the TLS sessions go.
    struct Route {
        std::unique_ptr<CURLSH, ShareDeleter> sessions;
        std::map<Server, std::unique_ptr<ServerConnections>> byServer;
    };
    std::map<RouteKey, Route> byRoute_;
};

}  // namespace engine
