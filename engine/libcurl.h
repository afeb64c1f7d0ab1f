// libcurl, opened when the first request is made rather than with the program: linked, it and
// the TLS, Kerberos, LDAP and SSH libraries it brings would be loaded and relocated on every
// start of the window, before any fetch is asked for.
#pragma once

#include <curl/curl.h>

namespace engine {

// The libcurl functions the request layer calls, with libcurl's own signatures.
struct Libcurl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
};

// Opens libcurl on the first call, thread-safely, and keeps it open for the process; throws
// FetchError when the library or one of its functions cannot be found.
const Libcurl& libcurl();

}  // namespace engine
