// The libcurl functions the request layer calls, found the platform's way. On Debian
// (libcurl_dlopen.cpp) libcurl is opened when the first request is made rather than with the
// program: linked, it and the TLS, Kerberos, LDAP and SSH libraries it brings would be loaded and
// relocated on every start of the window, before any fetch is asked for. On Windows
// (libcurl_linked.cpp) a static libcurl on Windows' own TLS is part of the program.
#pragma once

#include <curl/curl.h>

#include "engine/fetch.h"

namespace engine {

// The libcurl functions the request layer calls, with libcurl's own signatures.
struct Libcurl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    // A transfer runs through a multi handle of its own, so that another thread can wake it.
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_strerror) multi_strerror;
    // What a run keeps between its fetches (internal/run_connections.h).
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_share_init) share_init;
    decltype(&curl_share_setopt) share_setopt;
    decltype(&curl_share_cleanup) share_cleanup;
};

// The functions, found on the first call, thread-safely, and kept for the process; throws
// FetchError when the library or one of its functions cannot be found.
const Libcurl& libcurl();

// Sets one option on an easy handle; throws FetchError with libcurl's message when it is refused.
template <typename Value>
void setOption(CURL* handle, CURLoption option, Value value) {
    const CURLcode result = libcurl().easy_setopt(handle, option, value);
    if (result != CURLE_OK)
        throw FetchError(libcurl().easy_strerror(result));
}

}  // namespace engine
