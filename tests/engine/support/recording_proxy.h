// An HTTP proxy on 127.0.0.1 for the proxy tests: it records what it is asked for and forwards
// it to its server, or demands a sign-in instead. It stands in for the office's way out: every
// server it forwards to is on this machine, at the port the URL names, whatever its host name,
// so that a test's servers can go by names that only the proxy reaches.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/request/proxy.h"
#include "tests/engine/support/local_server.h"

namespace test_support {

class RecordingProxy {
  public:
    // Every request's target (the absolute URL a client asks a proxy for) goes to `log` when
    // given, and to the proxy's own record.
    explicit RecordingProxy(RequestLog* log = nullptr);

    // From now on every request is answered with 407 and one Proxy-Authenticate header for
    // each of `schemes` ("Basic realm=...", "NTLM", "Negotiate").
    void demandSignIn(std::vector<std::string> schemes);
    // From now on a request is forwarded only when it carries Basic credentials of `user` and
    // `password`; any other is answered with 407 and "Basic realm=...".
    void demandBasicSignIn(const std::string& user, const std::string& password);

    // What the proxy was asked for, in order, and the Proxy-Authorization each request carried
    // ("" when none).
    std::vector<std::string> targets() const { return record_.entries(); }
    std::vector<std::string> signIns() const;

    std::string host() const { return server_.host(); }
    engine::ProxyChoice choice() const { return {"http", "127.0.0.1", server_.port()}; }

  private:
    void answer(const httplib::Request& request, httplib::Response& response);

    RequestLog* log_;
    RequestLog record_;
    mutable std::mutex mutex_;
    std::vector<std::string> demanded_;
    std::string accepted_;  // the Proxy-Authorization that passes; "" when any does
    std::vector<std::string> signIns_;
    LocalHttpServer server_;  // last: it stops before what it uses goes
};

// An automatic proxy configuration script served on 127.0.0.1: for the http URLs of each server
// ("host:port") in `answers`, FindProxyForURL returns its answer ("PROXY a:1; PROXY b:2"), for
// any other URL "DIRECT".
class ProxyScript {
  public:
    explicit ProxyScript(const std::vector<std::pair<std::string, std::string>>& answers);
    std::string url() const { return server_.url("/proxy.pac"); }

  private:
    std::string script_;
    LocalHttpServer server_;
};

}  // namespace test_support
