// The libcurl functions the request layer calls, found the platform's way. On Debian
// (libcurl_dlopen.cpp) libcurl is opened when the first request is made rather than with the
// program: linked, it and the TLS, Kerberos, LDAP and SSH libraries it brings would be loaded and
// relocated on every start of the window, before any fetch is asked for. On Windows
// (libcurl_linked.cpp) a static libcurl on Windows' own TLS is part of the program.
#pragma once

#include <curl/curl.h>

#include <string>

#include "engine/request/fetch.h"

namespace engine {

// The libcurl functions the request layer calls, with libcurl's own signatures.
struct Libcurl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_escape) easy_escape;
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
    // What a run keeps between its fetches (run_connections.h).
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_share_init) share_init;
    decltype(&curl_share_setopt) share_setopt;
    decltype(&curl_share_cleanup) share_cleanup;
    // URL parsing: a proxy variable's value, a Location against the URL that gave it.
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_strerror) url_strerror;
    decltype(&curl_free) free;
};

// The functions, found on the first call, thread-safely, and kept for the process; throws
// FetchError when the library or one of its functions cannot be found.
const Libcurl& libcurl();

// A URL parsed by libcurl, with the text of one of its parts.
class CurlUrl {
  public:
    CurlUrl();
    ~CurlUrl();
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;

    // Sets `text` as the URL, or resolves it against the URL set before; a code of libcurl's
    // other than CURLUE_OK when it cannot.
    CURLUcode set(const std::string& text, unsigned int flags = 0);
    // The part, or "" when the URL has none.
    std::string get(CURLUPart part, unsigned int flags = 0) const;

  private:
    CURLU* handle_;
};

// Sets one option on an easy handle; throws FetchError with libcurl's message when it is refused.
template <typename Value>
void setOption(CURL* handle, CURLoption option, Value value) {
    const CURLcode result = libcurl().easy_setopt(handle, option, value);
    if (result != CURLE_OK)
        throw FetchError(libcurl().easy_strerror(result));
}

}  // namespace engine
