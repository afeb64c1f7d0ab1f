// encodeUrlForRequest: the bytes a URL's text becomes on the request line; encodeQueryData: the
// domain text as one value of a query.
#include "engine/request/url_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

using engine::encodeQueryData;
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
                    // an escape written in the URL is sent as written, not escaped again
                    EncodingCase{"http://www.example.com/s?q=a%3Ab.com",
                                 "http://www.example.com/s?q=a%3Ab.com"},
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
        EXPECT_EQ(encodeUrlForRequest(url), std::nullopt) << int(control);
    }
}

// ---- the domain text as query data ----------------------------------------------------------

// Every printable ASCII character falls in exactly one of the two: what a query value holds as it
// is, and what would end it, split it, start an escape or cannot stand in a URL.
const std::string kStaysInQueryData =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*,;=:@/";
const std::string kPercentEncodedInQueryData = " \"#%&+<>?[\\]^`{|}";

TEST(QueryData, EachPrintableAsciiCharacterStaysOrIsPercentEncoded) {
    ASSERT_EQ(kStaysInQueryData.size() + kPercentEncodedInQueryData.size(), 95u);
    for (char c = ' '; c <= '~'; ++c) {
        const bool stays = kStaysInQueryData.find(c) != std::string::npos;
        const bool encoded = kPercentEncodedInQueryData.find(c) != std::string::npos;
        ASSERT_NE(stays, encoded) << "'" << c << "' is in neither table or in both";
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        const std::u16string text{u'a', static_cast<char16_t>(c), u'b'};
        // Appended, not "a" + ...: GCC 12 at -O3 warns of an overlap (-Wrestrict) that the
        // insertion at the front of a temporary cannot have.
        std::string expected = "a";
        expected += stays ? std::string(1, c) : std::string(hex);
        expected += 'b';
        EXPECT_EQ(encodeQueryData(text), expected) << "'" << c << "'";
    }
}

struct QueryDataCase {
    std::string name;
    std::u16string text;
    std::string data;
    friend void PrintTo(const QueryDataCase& c, std::ostream* os) { *os << c.name; }
};

class QueryData : public testing::TestWithParam<QueryDataCase> {};

TEST_P(QueryData, IsTheUtf8OfTheTextWithUrlSyntaxEncoded) {
    EXPECT_EQ(encodeQueryData(GetParam().text), GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QueryData,
    testing::Values(
        QueryDataCase{"ordinary_domain", u"www.example-1.com", "www.example-1.com"},
        QueryDataCase{"upper_case_and_port", u"WWW.Example.COM:8080", "WWW.Example.COM:8080"},
        QueryDataCase{"scheme_and_path", u"http://example.com/a/b", "http://example.com/a/b"},
        QueryDataCase{"empty", u"", ""}, QueryDataCase{"fragment", u"a#b.com", "a%23b.com"},
        QueryDataCase{"parameter", u"a&wd=x", "a%26wd=x"},
        QueryDataCase{"broken_escape", u"a%zz", "a%25zz"},
        QueryDataCase{"escape_is_not_decoded", u"site%3Aa", "site%253Aa"},
        QueryDataCase{"plus_and_blank", u"a+b c", "a%2Bb%20c"},
        // 例子.中国 and a character outside the BMP, as their UTF-8 bytes
        QueryDataCase{"chinese", u"\u4F8B\u5B50.\u4E2D\u56FD",
                      "%E4%BE%8B%E5%AD%90.%E4%B8%AD%E5%9B%BD"},
        QueryDataCase{"astral", u"\U0001F600", "%F0%9F%98%80"},
        QueryDataCase{"no_break_space_and_c1_control", u"a\u00A0\u0080", "a%C2%A0%C2%80"},
        QueryDataCase{"lone_surrogate", std::u16string(1, char16_t{0xD800}), "%EF%BF%BD"},
        // left for the request layer, which refuses to send it
        QueryDataCase{"control_character", u"a\tb\x7F", "a\tb\x7F"}),
    [](const auto& info) { return info.param.name; });

TEST(QueryData, AControlCharacterStillStopsTheRequest) {
    EXPECT_EQ(encodeUrlForRequest("http://h/q?w=" + encodeQueryData(u"a\nb")), std::nullopt);
}

}  // namespace
