// The routes of one request: the proxy variables first, then the system's look-up, bounded in
// time and given up on as soon as the fetch is stopped.
#include "engine/internal/proxy_route.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/fetch.h"

namespace engine {

const char* const kStoppedMessage = "the fetch was stopped before its response had arrived";

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The URL's scheme in lower case; empty when it names none.
std::string schemeOf(const std::string& url) {
    const std::size_t colon = url.find("://");
    return colon == std::string::npos ? std::string() : lowerCase(url.substr(0, colon));
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// A variable's value when it is set and not empty, read in lower case first, then in upper case.
const char* variable(const std::string& lowerName) {
    for (const std::string& name : {lowerName, upperCase(lowerName)}) {
        const char* value = std::getenv(name.c_str());
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return nullptr;
}

// "host:port" of a proxy variable's value, without its scheme, user name, password or path.
std::string shownOf(std::string_view proxy) {
    if (const std::size_t scheme = proxy.find("://"); scheme != std::string_view::npos) {
        proxy.remove_prefix(scheme + 3);
    }
    proxy = proxy.substr(0, proxy.find('/'));
    if (const std::size_t at = proxy.rfind('@'); at != std::string_view::npos) {
        proxy.remove_prefix(at + 1);
    }
    return std::string(proxy);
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
                         FailureKind::ProxyLookupFailed);
    }
    if (answer->error) {
        try {
            std::rethrow_exception(answer->error);
        } catch (const std::exception& error) {
            throw FetchError(std::string("the proxy look-up failed: ") + error.what(),
                             FailureKind::ProxyLookupFailed);
        } catch (...) {
            throw FetchError("the proxy look-up failed", FailureKind::ProxyLookupFailed);
        }
    }
    return std::move(answer->choices);
}

}  // namespace

std::vector<ProxyRoute> routesFor(const std::string& url, const ProxyLookup& lookup,
                                  std::chrono::milliseconds limit, const std::stop_token& stop) {
    const std::string scheme = schemeOf(url);
    if (!lookup || (scheme != "http" && scheme != "https")) {
        return {ProxyRoute{}};
    }
    for (const std::string& name : {scheme + "_proxy", std::string("all_proxy")}) {
        if (const char* value = variable(name)) {
            return {ProxyRoute{value, shownOf(value), false}};
        }
    }
    const std::vector<ProxyChoice> choices = ask(lookup, url, limit, stop);
    if (choices.empty()) {
        return {ProxyRoute{std::string(), {}, false}};
    }
    std::vector<ProxyRoute> routes;
    for (const ProxyChoice& choice : choices) {
        if (choice.isDirect()) {
            routes.push_back(ProxyRoute{std::string(), {}, false});
        } else if (!choice.host.empty() && choice.port > 0 && choice.port < 65536) {
            const std::string hostPort = hostForUrl(choice.host) + ":" + std::to_string(choice.port);
            routes.push_back(
                ProxyRoute{lowerCase(choice.scheme) + "://" + hostPort, hostPort, true});
        }
    }
    if (routes.empty()) {
        throw FetchError("the proxy look-up named no usable proxy", FailureKind::ProxyLookupFailed);
    }
    return routes;
}

}  // namespace engine
