// encodeUrlForRequest: the bytes a URL's text becomes on the request line.
#include "engine/url_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"

namespace {

using engine::encodeUrlForRequest;

struct EncodingCase {
    std::string url;
    std::string sent;
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.url; }
};

class UrlEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(UrlEncoding, EncodesBlanksAndNonAsciiBytesOnly) {
    EXPECT_EQ(encodeUrlForRequest(GetParam().url), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlEncoding,
    testing::Values(EncodingCase{"", ""},
                    EncodingCase{"http://www.baidu.com/s?wd=site%3Aexample.com",
                                 "http://www.baidu.com/s?wd=site%3Aexample.com"},
                    EncodingCase{"http://h/q?w=a b  c", "http://h/q?w=a%20b%20%20c"},
                    EncodingCase{" ", "%20"},
                    // 中文 (U+4E2D U+6587) as UTF-8, then a byte 0xFF that is no UTF-8 at all
                    EncodingCase{"\xE4\xB8\xAD\xE6\x96\x87.\xFF", "%E4%B8%AD%E6%96%87.%FF"},
                    EncodingCase{"\xC2\x80\xEF\xBF\xBD", "%C2%80%EF%BF%BD"},
                    EncodingCase{"100%", "100%"}));

TEST(UrlEncoding, LeavesEveryOtherPrintableAsciiCharacterAsItIs) {
    std::string printable;
    for (char c = '!'; c <= '~'; ++c) {
        printable += c;
    }
    EXPECT_EQ(encodeUrlForRequest(printable), printable);
}

TEST(UrlEncoding, RefusesEveryControlCharacter) {
    std::string controls;
    for (int c = 0; c < 0x20; ++c) {
        controls += static_cast<char>(c);
    }
    controls += '\x7F';
    for (const char control : controls) {
        const std::string url = std::string("http://h/a") + control + "b";
        EXPECT_THROW(encodeUrlForRequest(url), engine::FetchError) << int(control);
    }
}

}  // namespace
