#include "engine/engine.h"
#include "engine/http_request.h"

namespace engine {

std::u16string getdata(const std::string& url) {
    HttpRequest request;
    request.open("GET", url, false);
    request.send();
    std::u16string text = decodeCp936(request.responseBody());
    strStrip(text);
    return text;
}

}  // namespace engine
