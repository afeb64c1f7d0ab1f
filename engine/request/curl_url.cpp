// libcurl's URL handle, found the platform's way (libcurl.h) like the rest of libcurl.
#include "engine/request/libcurl.h"

#include "engine/request/fetch.h"

namespace engine {

CurlUrl::CurlUrl() : handle_(libcurl().url()) {
    if (handle_ == nullptr) {
        throw FetchError("could not create a libcurl URL handle");
    }
}

CurlUrl::~CurlUrl() {
    libcurl().url_cleanup(handle_);
}

CURLUcode CurlUrl::set(const std::string& text, unsigned int flags) {
    return libcurl().url_set(handle_, CURLUPART_URL, text.c_str(), flags);
}

std::string CurlUrl::get(CURLUPart part, unsigned int flags) const {
    char* text = nullptr;
    if (libcurl().url_get(handle_, part, &text, flags) != CURLUE_OK || text == nullptr) {
        return {};
    }
    std::string copy(text);
    libcurl().free(text);
    return copy;
}

}  // namespace engine
