#include "engine/request/libcurl.h"

namespace engine {

const Libcurl& libcurl() {
    static const Libcurl functions{
        .global_init = &curl_global_init,
        .easy_init = &curl_easy_init,
        .easy_cleanup = &curl_easy_cleanup,
        .easy_setopt = &curl_easy_setopt,
        .easy_getinfo = &curl_easy_getinfo,
        .easy_strerror = &curl_easy_strerror,
        .easy_escape = &curl_easy_escape,
        .multi_init = &curl_multi_init,
        .multi_cleanup = &curl_multi_cleanup,
        .multi_add_handle = &curl_multi_add_handle,
        .multi_remove_handle = &curl_multi_remove_handle,
        .multi_perform = &curl_multi_perform,
        .multi_poll = &curl_multi_poll,
        .multi_wakeup = &curl_multi_wakeup,
        .multi_info_read = &curl_multi_info_read,
        .multi_strerror = &curl_multi_strerror,
        .multi_setopt = &curl_multi_setopt,
        .share_init = &curl_share_init,
        .share_setopt = &curl_share_setopt,
        .share_cleanup = &curl_share_cleanup,
        .url = &curl_url,
        .url_cleanup = &curl_url_cleanup,
        .url_set = &curl_url_set,
        .url_get = &curl_url_get,
        .url_strerror = &curl_url_strerror,
        .free = &curl_free,
    };
    return functions;
}

}  // namespace engine
