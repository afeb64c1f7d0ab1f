#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/request/fetch.h"
#include "window/platform/proxy_query.h"
#include "window/platform/x11/gnome_proxy_settings.h"
#include "window/platform/x11/opened_library.h"

namespace {

// libproxy's C interface (proxy.h), kept since 0.4: a factory, and for a URL the NULL-terminated
// list of its ways out ("direct://", "http://host:port", "socks5://host:port", ...).
struct pxProxyFactory;
using FactoryNew = pxProxyFactory* (*)();
using GetProxies = char** (*)(pxProxyFactory*, const char*);
using FreeProxies = void (*)(char**);

struct Libproxy {
    FactoryNew newFactory;
    GetProxies getProxies;
    FreeProxies freeProxies;
};

Libproxy open() {
    const OpenedLibrary library("libproxy.so.1");
    return Libproxy{library.function<FactoryNew>("px_proxy_factory_new"),
                    library.function<GetProxies>("px_proxy_factory_get_proxies"),
                    library.function<FreeProxies>("px_proxy_factory_free_proxies")};
}

// A thread's factory, kept as long as the thread: it holds the desktop's settings as they change,
// and a script it has fetched.
pxProxyFactory* newFactory(const Libproxy& libproxy) {
    pxProxyFactory* factory = libproxy.newFactory();
    if (factory == nullptr)
        throw std::runtime_error("libproxy made no proxy factory");
    return factory;
}

}  // namespace

std::vector<engine::ProxyChoice> systemProxyQuery(const std::string& url) {
    if (std::optional<std::vector<engine::ProxyChoice>> signedIn = gnomeSignedInProxiesFor(url))
        return std::move(*signedIn);
    // Opened once, the factory once on each thread; a failed attempt throws and is tried again
    // at the next query.
    static const Libproxy libproxy = open();
    thread_local pxProxyFactory* const factory = newFactory(libproxy);
    const std::unique_ptr<char*, FreeProxies> answers(libproxy.getProxies(factory, url.c_str()),
                                                      libproxy.freeProxies);
    if (answers == nullptr)
        throw std::runtime_error("libproxy gave no answer");
    // Each answer as the engine reads an address; one that cannot be read is no way out, and
    // where it was the only one, its reason is the look-up's.
    std::vector<engine::ProxyChoice> choices;
    std::optional<engine::FetchError> unreadable;
    for (char** answer = answers.get(); *answer != nullptr; ++answer) {
        try {
            if (std::optional<engine::ProxyChoice> choice = engine::proxyChoiceOf(*answer))
                choices.push_back(std::move(*choice));
        } catch (const engine::FetchError& error) {
            if (error.kind() != engine::FetchFailure::ProxySettingInvalid)
                throw;
            unreadable = error;
        }
    }
    if (choices.empty() && unreadable)
        throw *unreadable;
    return choices;
}
