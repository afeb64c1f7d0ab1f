#include "engine/request/libcurl.h"

#include <dlfcn.h>

#include <string>

#include "engine/request/fetch.h"

namespace engine {

namespace {

// libcurl's ABI has kept this soname since 7.16; the headers the layer is built with match it.
constexpr const char* kLibcurlSoname = "libcurl.so.4";

template <typename Function>
void resolve(void* library, const char* name, Function& function) {
    void* address = dlsym(library, name);
    if (address == nullptr)
        throw FetchError(std::string("libcurl lacks ") + name);
    function = reinterpret_cast<Function>(address);
}

Libcurl open() {
    void* library = dlopen(kLibcurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        throw FetchError(std::string("cannot open ") + kLibcurlSoname + ": " +
                         (reason != nullptr ? reason : "unknown error"));
    }
    Libcurl functions{};
    resolve(library, "curl_global_init", functions.global_init);
    resolve(library, "curl_easy_init", functions.easy_init);
    resolve(library, "curl_easy_cleanup", functions.easy_cleanup);
    resolve(library, "curl_easy_setopt", functions.easy_setopt);
    resolve(library, "curl_easy_getinfo", functions.easy_getinfo);
    resolve(library, "curl_easy_strerror", functions.easy_strerror);
    resolve(library, "curl_easy_escape", functions.easy_escape);
    resolve(library, "curl_multi_init", functions.multi_init);
    resolve(library, "curl_multi_cleanup", functions.multi_cleanup);
    resolve(library, "curl_multi_add_handle", functions.multi_add_handle);
    resolve(library, "curl_multi_remove_handle", functions.multi_remove_handle);
    resolve(library, "curl_multi_perform", functions.multi_perform);
    resolve(library, "curl_multi_poll", functions.multi_poll);
    resolve(library, "curl_multi_wakeup", functions.multi_wakeup);
    resolve(library, "curl_multi_info_read", functions.multi_info_read);
    resolve(library, "curl_multi_strerror", functions.multi_strerror);
    resolve(library, "curl_multi_setopt", functions.multi_setopt);
    resolve(library, "curl_share_init", functions.share_init);
    resolve(library, "curl_share_setopt", functions.share_setopt);
    resolve(library, "curl_share_cleanup", functions.share_cleanup);
    resolve(library, "curl_url", functions.url);
    resolve(library, "curl_url_cleanup", functions.url_cleanup);
    resolve(library, "curl_url_set", functions.url_set);
    resolve(library, "curl_url_get", functions.url_get);
    resolve(library, "curl_url_strerror", functions.url_strerror);
    resolve(library, "curl_free", functions.free);
    return functions;
}

}  // namespace

const Libcurl& libcurl() {
    // A function-local static is initialised once, also when queries run on a worker thread;
    // a failed attempt throws and is tried again at the next call.
    static const Libcurl functions = open();
    return functions;
}

}  // namespace engine
