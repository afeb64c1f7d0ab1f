// One fetch through the engine's request layer, for the tests that drive it from outside: prints
// "fetched <N> bytes" and exits 0, or "refused: <what happened>: <reason>" and exits 1, what
// happened being the failure kind's text (UTF-8).
// Usage: fetch_page <url>
#include <cstdio>
#include <exception>

#include "engine/query/failure_kinds.h"
#include "engine/request/fetch.h"
#include "engine/request/http_request.h"
#include "engine/request/utf8.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fetch_page <url>\n");
        return 2;
    }
    try {
        engine::HttpRequest request;
        request.open("GET", argv[1], false);
        request.send();
        std::printf("fetched %zu bytes\n", request.responseBody().size());
        return 0;
    } catch (const engine::FetchError& failure) {
        std::printf("refused: %s: %s\n",
                    engine::toUtf8(engine::failureText(failure.kind())).c_str(), failure.what());
        return 1;
    } catch (const std::exception& failure) {
        std::printf("refused: %s\n", failure.what());
        return 1;
    }
}
