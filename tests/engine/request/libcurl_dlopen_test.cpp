// libcurl is opened by the first request, not with a program that links the engine: a window
// that is only started never loads it. A binary of its own, so no other test has fetched first.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "engine/request/http_request.h"
#include "tests/engine/support/local_server.h"

namespace {

bool libcurlIsLoaded() {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return false;
    dlclose(library);
    return true;
}

TEST(LibcurlLoading, OpenedByTheFirstRequestAndKeptForTheNext) {
    test_support::LocalHttpServer server([](httplib::Server& s) {
        s.Get("/page", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("body", "text/plain");
        });
    });
    EXPECT_FALSE(libcurlIsLoaded());
    for (int fetch = 0; fetch < 2; ++fetch) {
        engine::HttpRequest request;
        request.open("GET", server.url("/page"), false);
        request.send();
        EXPECT_EQ(request.responseBody(), "body");
        EXPECT_TRUE(libcurlIsLoaded());
    }
}

}  // namespace
