#include "tests/engine/support/recording_proxy.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace test_support {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Headers that belong to one connection, or that the forwarding changes, and are not passed on.
bool passedOn(const std::string& name) {
    for (const char* own : {"Connection", "Content-Length", "Transfer-Encoding", "Content-Encoding",
                            "Keep-Alive", "Proxy-Authorization", "Proxy-Connection", "Accept-Encoding"}) {
        if (sameName(name, own)) {
            return false;
        }
    }
    return true;
}

// RFC 4648's base64, for the credentials of a Basic sign-in.
std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        unsigned value = static_cast<unsigned char>(bytes[at]) << 16;
        if (at + 1 < bytes.size()) {
            value |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        }
        if (at + 2 < bytes.size()) {
            value |= static_cast<unsigned char>(bytes[at + 2]);
        }
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        out += at + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
        out += at + 2 < bytes.size() ? kDigits[value & 63] : '=';
    }
    return out;
}

// As many connections as a run keeps to a proxy, one for each server, and more: a proxy serves its
// clients' connections side by side.
constexpr std::size_t kConnectionsSideBySide = 16;

}  // namespace

RecordingProxy::RecordingProxy(RequestLog* log)
    : log_(log),
      server_(
          [this](httplib::Server& server) {
              server.Get(".*",
                         [this](const httplib::Request& request, httplib::Response& response) {
                             answer(request, response);
                         });
          },
          nullptr, kConnectionsSideBySide) {}

void RecordingProxy::demandSignIn(std::vector<std::string> schemes) {
    const std::lock_guard lock(mutex_);
    demanded_ = std::move(schemes);
}

void RecordingProxy::demandBasicSignIn(const std::string& user, const std::string& password) {
    const std::lock_guard lock(mutex_);
    accepted_ = "Basic " + base64(user + ":" + password);
}

std::vector<std::string> RecordingProxy::signIns() const {
    const std::lock_guard lock(mutex_);
    return signIns_;
}

void RecordingProxy::answer(const httplib::Request& request, httplib::Response& response) {
    record_.add(request.target);
    if (log_ != nullptr) {
        log_->add(request.target);
    }
    std::vector<std::string> demanded;
    {
        const std::lock_guard lock(mutex_);
        const std::string signIn = request.get_header_value("Proxy-Authorization");
        signIns_.push_back(signIn);
        demanded = demanded_;
        if (!accepted_.empty() && signIn != accepted_) {
            demanded.push_back("Basic realm=\"office\"");
        }
    }
    if (!demanded.empty()) {
        response.status = 407;
        for (const std::string& scheme : demanded) {
            response.headers.emplace("Proxy-Authenticate", scheme);
        }
        response.set_content("<html>proxy sign-in</html>", "text/html");
        return;
    }
    // The absolute URL: "http://host:port/path?query"; the server is 127.0.0.1 at that port.
    const std::string& target = request.target;
    const std::size_t hostStart = target.find("://");
    const std::size_t pathStart =
        hostStart == std::string::npos ? std::string::npos : target.find('/', hostStart + 3);
    const std::size_t portStart =
        pathStart == std::string::npos ? std::string::npos : target.rfind(':', pathStart);
    if (pathStart == std::string::npos || portStart == std::string::npos || portStart < hostStart + 3) {
        response.status = 400;
        return;
    }
    httplib::Client origin("127.0.0.1",
                           std::stoi(target.substr(portStart + 1, pathStart - portStart - 1)));
    origin.set_decompress(false);
    httplib::Headers headers;
    for (const auto& [name, value] : request.headers) {
        if (passedOn(name)) {
            headers.emplace(name, value);
        }
    }
    // The body is passed on as it comes, without its Content-Encoding: it must come unencoded.
    // A cpp-httplib built with zlib and Brotli (Debian 13's) offers both unless told otherwise.
    headers.emplace("Accept-Encoding", "identity");
    const httplib::Result forwarded = origin.Get(target.substr(pathStart), headers);
    if (!forwarded) {
        response.status = 502;
        response.set_content("<html>bad gateway</html>", "text/html");
        return;
    }
    response.status = forwarded->status;
    for (const auto& [name, value] : forwarded->headers) {
        if (passedOn(name)) {
            response.headers.emplace(name, value);
        }
    }
    response.body = forwarded->body;
}

namespace {

std::string scriptFor(const std::vector<std::pair<std::string, std::string>>& answers) {
    std::string script = "function FindProxyForURL(url, host) {\n";
    for (const auto& [server, answer] : answers) {
        script += "  if (shExpMatch(url, \"http://" + server + "/*\"))\n    return \"" + answer +
                  "\";\n";
    }
    return script + "  return \"DIRECT\";\n}\n";
}

}  // namespace

ProxyScript::ProxyScript(const std::vector<std::pair<std::string, std::string>>& answers)
    : script_(scriptFor(answers)), server_([this](httplib::Server& server) {
          server.Get("/proxy.pac", [this](const httplib::Request&, httplib::Response& response) {
              response.set_content(script_, "application/x-ns-proxy-autoconfig");
          });
      }) {}

}  // namespace test_support
