#include "engine/request/fetch.h"

#include <utility>

#include "engine/request/http_request.h"
#include "engine/text/page_text.h"

namespace engine {

FetchedPage fetchPage(const std::string& url, const FetchOptions& options, std::stop_token stop) {
    HttpRequest request(options.limits, options.proxies, options.connections);
    request.open("GET", url, false);
    request.send(std::move(stop));
    // The body decoded with decodeCp936 and stripped with stripBlanks, done in one pass: the same
    // text without the decoded page in between.
    return FetchedPage{decodeCp936Stripped(request.responseBody()), request.status(),
                       request.redirects()};
}

}  // namespace engine
