// The routes of one request: the proxy variables first, then the system's look-up, bounded in
// time and given up on as soon as the fetch is stopped.
#include "engine/request/proxy_route.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/request/ascii_case.h"
#include "engine/request/fetch.h"
#include "engine/request/libcurl.h"

namespace engine {

const char* const kStoppedMessage = "the fetch was stopped before its response had arrived";

namespace {

// The URL's scheme in lower case, as libcurl reads it; empty when it names none.
std::string schemeOf(const std::string& url) {
    CurlUrl parts;
    return parts.set(url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK
               ? asciiLowerCase(parts.get(CURLUPART_SCHEME))
               : std::string();
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// A variable that is set and not empty, read in lower case first, then in upper case: its name as
// it is set, and its value.
struct Variable {
    std::string name;
    std::string value;
};
std::optional<Variable> variable(const std::string& lowerName) {
    for (const std::string& name : {lowerName, upperCase(lowerName)}) {
        const char* value = std::getenv(name.c_str());
        if (value != nullptr && *value != '\0') {
            return Variable{name, value};
        }
    }
    return std::nullopt;
}

bool isProxyScheme(const std::string& scheme) {
    for (const char* known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
        if (scheme == known) {
            return true;
        }
    }
    return false;
}

// The route a proxy variable's value names, read as libcurl reads it (a value without a scheme
// is an http proxy's), its user name and password taken out of the address and decoded.
ProxyRoute variableRoute(const std::string& name, const std::string& value) {
    const std::string address = value.find("://") == std::string::npos ? "http://" + value : value;
    CurlUrl url;
    const CURLUcode result = url.set(address, CURLU_NON_SUPPORT_SCHEME);
    const std::string scheme = asciiLowerCase(url.get(CURLUPART_SCHEME));
    const std::string host = url.get(CURLUPART_HOST);
    // The value itself is never quoted: it may hold a password.
    const auto unusable = [&](const std::string& why) {
        return FetchError("the proxy variable " + name + " names no proxy that can be used (" +
                              why + ")",
                          FetchFailure::ProxySettingInvalid);
    };
    if (result != CURLUE_OK) {
        throw unusable(libcurl().url_strerror(result));
    }
    if (!isProxyScheme(scheme) || host.empty()) {
        throw unusable("no http, https or socks proxy");
    }
    // A sign-in whose password holds "/", "?" or "#" unencoded ends the address there, its user
    // name read as the host and the password's first digits as the port: what follows the "@"
    // was meant for the proxy.
    for (const CURLUPart part : {CURLUPART_PATH, CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
        if (url.get(part).find('@') != std::string::npos) {
            throw unusable("an \"@\" after the address: a password's \"/\", \"?\" and \"#\" "
                           "must be percent-encoded");
        }
    }
    const std::string port = url.get(CURLUPART_PORT);
    const std::string hostPort = port.empty() ? host : host + ":" + port;
    return ProxyRoute{scheme + "://" + hostPort, hostPort, false,
                      url.get(CURLUPART_USER, CURLU_URLDECODE),
                      url.get(CURLUPART_PASSWORD, CURLU_URLDECODE)};
}

// A host as the system's look-up names it: a name or an address, nothing of a URL's other parts.
// A host name never holds "%": one that does holds an escaped part of something else, as a
// sign-in's password split at the wrong "@".
bool isHost(const std::string& host) {
    return !host.empty() && std::none_of(host.begin(), host.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 ||
               std::string_view("@/\\?#%").find(c) != std::string_view::npos;
    });
}

std::string hostForUrl(const std::string& host) {
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// What the look-up said, once it has said it.
struct Answer {
    std::mutex mutex;
    std::condition_variable_any given;
    bool done = false;
    std::vector<ProxyChoice> choices;
    std::exception_ptr error;
};

// Runs the look-up on a thread of its own, which is left to end by itself when the answer is not
// waited for any more: a script that never ends then holds nothing of the fetch's.
std::vector<ProxyChoice> ask(const ProxyLookup& lookup, const std::string& url,
                             std::chrono::milliseconds limit, const std::stop_token& stop) {
    const auto answer = std::make_shared<Answer>();
    std::thread([answer, lookup, url] {
        std::vector<ProxyChoice> choices;
        std::exception_ptr error;
        try {
            choices = lookup(url);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(answer->mutex);
        answer->choices = std::move(choices);
        answer->error = error;
        answer->done = true;
        answer->given.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    if (!answer->given.wait_for(lock, stop, limit, [&] { return answer->done; })) {
        if (stop.stop_requested()) {
            throw FetchError(kStoppedMessage);
        }
        throw FetchError("the proxy look-up gave no answer within " +
                             std::to_string(limit.count()) + " ms",
                         FetchFailure::ProxyLookupFailed);
    }
    if (answer->error) {
        try {
            std::rethrow_exception(answer->error);
        } catch (const std::exception& error) {
            // A setting of the system that cannot be read: its own reason, not the script's.
            if (const auto* setting = dynamic_cast<const FetchError*>(&error);
                setting != nullptr && setting->kind() == FetchFailure::ProxySettingInvalid) {
                throw;
            }
            throw FetchError(std::string("the proxy look-up failed: ") + error.what(),
                             FetchFailure::ProxyLookupFailed);
        } catch (...) {
            throw FetchError("the proxy look-up failed", FetchFailure::ProxyLookupFailed);
        }
    }
    return std::move(answer->choices);
}

}  // namespace

std::vector<ProxyRoute> routesFor(const std::string& url, const ProxyLookup& lookup,
                                  std::chrono::milliseconds limit, const std::stop_token& stop) {
    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") {
        return {ProxyRoute{}};
    }
    for (const std::string& name : {scheme + "_proxy", std::string("all_proxy")}) {
        if (const std::optional<Variable> set = variable(name)) {
            return {variableRoute(set->name, set->value)};
        }
    }
    if (!lookup) {
        return {ProxyRoute{}};
    }
    const std::vector<ProxyChoice> choices = ask(lookup, url, limit, stop);
    if (choices.empty()) {
        return {ProxyRoute{std::string(), {}, false}};
    }
    std::vector<ProxyRoute> routes;
    for (const ProxyChoice& choice : choices) {
        if (choice.isDirect()) {
            routes.push_back(ProxyRoute{std::string(), {}, false});
        } else if (isHost(choice.host) && choice.port > 0 && choice.port < 65536) {
            const std::string hostPort = hostForUrl(choice.host) + ":" + std::to_string(choice.port);
            routes.push_back(ProxyRoute{asciiLowerCase(choice.scheme) + "://" + hostPort, hostPort, true,
                                        choice.user, choice.password});
        }
    }
    if (routes.empty()) {
        throw FetchError("the proxy look-up named no usable proxy", FetchFailure::ProxyLookupFailed);
    }
    return routes;
}

}  // namespace engine
