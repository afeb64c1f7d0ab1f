// Fetching a page: one synchronous GET whose body becomes page text. Plain C++20; no Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace engine {

// A fetch that did not yield a whole response body; what() holds the transfer library's message.
class FetchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Bounds on one exchange, so that a silent or endless server cannot hold a fetch for ever.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{
        std::chrono::seconds(10)};                                     // until a connection stands
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(30)};  // the whole exchange
    std::size_t maxBodyBytes = std::size_t{32} << 20;                  // decoded body
};

// Fetches `url` (UTF-8) with one synchronous GET and returns its body decoded with
// decodeCp936 and stripped with strStrip. Throws FetchError when the fetch fails, and as soon as
// `stop` is requested, from any thread, while it waits for the network.
std::u16string getdata(const std::string& url, std::stop_token stop = {});

// getdata with other bounds than the default ones: for callers that must give up sooner.
std::u16string getdataWithin(const std::string& url, const HttpLimits& limits,
                             std::stop_token stop = {});

}  // namespace engine
