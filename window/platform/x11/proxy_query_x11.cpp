#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "window/platform/proxy_query.h"

namespace {

// libproxy's C interface (proxy.h), kept since 0.4: a factory, and for a URL the NULL-terminated
// list of its ways out ("direct://", "http://host:port", "socks5://host:port", ...).
struct pxProxyFactory;
using FactoryNew = pxProxyFactory* (*)();
using GetProxies = char** (*)(pxProxyFactory*, const char*);
using FreeProxies = void (*)(char**);

constexpr const char* kLibproxySoname = "libproxy.so.1";

struct Libproxy {
    FactoryNew newFactory;
    GetProxies getProxies;
    FreeProxies freeProxies;
};

template <typename Function>
Function resolve(void* library, const char* name) {
    void* address = dlsym(library, name);
    if (address == nullptr)
        throw std::runtime_error(std::string("libproxy lacks ") + name);
    return reinterpret_cast<Function>(address);
}

Libproxy open() {
    void* library = dlopen(kLibproxySoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error(std::string("cannot open ") + kLibproxySoname);
    return Libproxy{resolve<FactoryNew>(library, "px_proxy_factory_new"),
                    resolve<GetProxies>(library, "px_proxy_factory_get_proxies"),
                    resolve<FreeProxies>(library, "px_proxy_factory_free_proxies")};
}

// A thread's factory, kept as long as the thread: it holds the desktop's settings as they change,
// and a script it has fetched.
pxProxyFactory* newFactory(const Libproxy& libproxy) {
    pxProxyFactory* factory = libproxy.newFactory();
    if (factory == nullptr)
        throw std::runtime_error("libproxy made no proxy factory");
    return factory;
}

// A part of an address as it is meant: libproxy hands a sign-in on percent-encoded ("%40" for
// "@"), as KDE's settings hold it.
std::string percentDecoded(std::string_view text) {
    const auto hexValue = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 &&
            hexValue(text[at + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

// One of libproxy's answers; false for one libcurl cannot use.
bool choiceOf(std::string_view answer, engine::ProxyChoice& choice) {
    const std::size_t separator = answer.find("://");
    if (separator == std::string_view::npos)
        return false;
    std::string scheme(answer.substr(0, separator));
    if (scheme == "direct") {
        choice = engine::ProxyChoice{};
        return true;
    }
    int defaultPort = 0;
    if (scheme == "http")
        defaultPort = 80;
    else if (scheme == "https")
        defaultPort = 443;
    else if (scheme == "socks" || scheme == "socks5")
        scheme = "socks5h", defaultPort = 1080;  // the proxy resolves the host's name
    else if (scheme == "socks4" || scheme == "socks4a")
        defaultPort = 1080;
    else
        return false;
    std::string_view hostPort = answer.substr(separator + 3);
    // A sign-in the system keeps for the proxy stands before its host: "user:password@host:port".
    std::string_view signIn;
    if (const std::size_t at = hostPort.rfind('@'); at != std::string_view::npos) {
        signIn = hostPort.substr(0, at);
        hostPort.remove_prefix(at + 1);
    }
    hostPort = hostPort.substr(0, hostPort.find('/'));
    const std::size_t colon = hostPort.rfind(':');
    const bool hasPort = colon != std::string_view::npos && hostPort.find(']', colon) == std::string_view::npos;
    std::string_view host = hasPort ? hostPort.substr(0, colon) : hostPort;
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const int port = hasPort ? std::atoi(std::string(hostPort.substr(colon + 1)).c_str()) : defaultPort;
    if (host.empty() || port <= 0)
        return false;
    const std::size_t userEnd = std::min(signIn.find(':'), signIn.size());
    choice = engine::ProxyChoice{scheme, std::string(host), port,
                                 percentDecoded(signIn.substr(0, userEnd)),
                                 percentDecoded(signIn.substr(std::min(userEnd + 1, signIn.size())))};
    return true;
}

}  // namespace

std::vector<engine::ProxyChoice> systemProxyQuery(const std::string& url) {
    // Opened once, the factory once on each thread; a failed attempt throws and is tried again
    // at the next query.
    static const Libproxy libproxy = open();
    thread_local pxProxyFactory* const factory = newFactory(libproxy);
    char** answers = libproxy.getProxies(factory, url.c_str());
    if (answers == nullptr)
        throw std::runtime_error("libproxy gave no answer");
    std::vector<engine::ProxyChoice> choices;
    for (char** answer = answers; *answer != nullptr; ++answer) {
        engine::ProxyChoice choice;
        if (choiceOf(*answer, choice))
            choices.push_back(std::move(choice));
    }
    libproxy.freeProxies(answers);
    return choices;
}
