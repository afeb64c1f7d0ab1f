// A page's text end to end: a real GET to 127.0.0.1, code page 936 decoding and blank stripping.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "tests/engine/support/local_server.h"

namespace {

using test_support::LocalHttpServer;

struct PageCase {
    std::string name;
    int status;
    std::string body;     // bytes as the server sends them
    std::u16string text;  // the fetched page's text
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class FetchedPages : public testing::TestWithParam<PageCase> {};

TEST_P(FetchedPages, DecodeAndStripTheBody) {
    const PageCase& c = GetParam();
    LocalHttpServer server([&](httplib::Server& s) {
        s.Get("/page", [&](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "text/html; charset=utf-8");
        });
    });
    EXPECT_EQ(engine::fetchPage(server.url("/page")).text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, FetchedPages,
    testing::Values(
        // 相关网页 in code page 936, in markup with blanks and line breaks
        PageCase{"gbk", 200, "<div>\r\n\t\xCF\xE0\xB9\xD8 \xCD\xF8\xD2\xB3 12</div>\n",
                 u"<div>\u76F8\u5173\u7F51\u9875"
                 u"12</div>"},
        // 约 <b>123</b> 条</p> sent in UTF-8 reads as 绾?<b>123</b>鏉?</p>
        PageCase{"utf8", 200, "\xE7\xBA\xA6 <b>123</b> \xE6\x9D\xA1</p>",
                 u"\u7EFE?<b>123</b>\u93C9?</p>"},
        PageCase{"not_found", 404, "<h1>Not Found</h1>\r\n<p>no such page</p>",
                 u"<h1>NotFound</h1><p>nosuchpage</p>"},
        PageCase{"empty", 200, "", u""},
        PageCase{"byte_ff_and_nul", 200, std::string{'A', '\xFF', 'B', '\0', 'C', '\xA1', '\xA1'},
                 std::u16string(u"AB\0C\u3000", 5)}),
    [](const auto& info) { return info.param.name; });

TEST(FetchFailures, PassesTheFetchErrorOn) {
    const test_support::RefusingPort refusing;
    EXPECT_THROW(engine::fetchPage("http://" + refusing.host() + "/"), engine::FetchError);
    EXPECT_THROW(engine::fetchPage("http://127.0.0.1:1/\x01"), engine::FetchError);
}

}  // namespace
