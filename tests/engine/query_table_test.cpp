// The query table's data, character by character, and the query URL of each row.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/query.h"

namespace {

using engine::Label;
using engine::Role;

// Text from code points written as numbers.
std::u16string cp(std::initializer_list<char16_t> codes) {
    return std::u16string(codes);
}

struct ExpectedRow {
    int number;
    Role role;
    std::string prefix;
    std::u16string start;
    std::u16string end;
    Label label;
    std::string labelName;
};

const ExpectedRow kExpectedRows[] = {
    {1, Role::Baidu, "/s?wd=site%3A", cp({0x76F8, 0x5173, 0x7F51, 0x9875}), cp({0x7BC7}),
     Label::lb_res, "lb_res"},
    {2, Role::GoogleHk, "/search?hl=zh-CN&q=site%3A", cp({0x7EFE, 0x003F}) + u"<b>",
     u"</b>" + cp({0x93C9}), Label::lg_res, "lg_res"},
    {3, Role::YahooCn, "/search?bwm=p&p=", cp({0x934F, 0x003F}) + u"<strong>", u"</strong>",
     Label::ly_res, "ly_res"},
    {4, Role::Sogou, "/web?query=", u"resultbarnum:", u"-->" + cp({0x4E2A}), Label::ls_res,
     "ls_res"},
    {5, Role::Soso, "/q?w=site%3A", cp({0x7EA6}), cp({0x9879}), Label::lso_res, "lso_res"},
    {6, Role::Baidu, "/s?wd=domain%3A", cp({0x76F8, 0x5173, 0x7F51, 0x9875}), cp({0x7BC7}),
     Label::lbf_res, "lbf_res"},
    {7, Role::GoogleCn, "/search?hl=zh-CN&q=link%3A", cp({0x7EFE, 0x003F}) + u"<b>",
     u"</b>" + cp({0x93C9}), Label::lgf_res, "lgf_res"},
    {8, Role::YahooCn, "/search?bwm=i&p=", cp({0x934F, 0x003F}) + u"<strong>", u"</strong>",
     Label::lyf_res, "lyf_res"},
    {9, Role::Sogou, "/web?query=domain%3A", u"resultbarnum:", u"-->" + cp({0x4E2A}),
     Label::lsf_res, "lsf_res"},
    {10, Role::Soso, "/q?w=link%3A", cp({0x7EA6}), cp({0x9879}), Label::lsof_res, "lsof_res"},
    {11, Role::WebmasterTools, "/tools/pr.php?site=",
     cp({0x7AD9, 0x70B9, 0x7684}) + u"pr" + cp({0x503C, 0x662F, 0x003A}) +
         u"<fontcolor=red><stong>",
     u"</stong></font>", Label::lpr, "lpr"},
    {12, Role::WebmasterTools, "/tools/alexa.php?url=", u"<fontcolor=red><strong>",
     u"</strong></font>", Label::lbalexa, "lbalexa"},
};

TEST(QueryTable, HoldsTheTwelveRowsCharacterByCharacter) {
    const auto& table = engine::queryTable();
    ASSERT_EQ(table.size(), std::size(kExpectedRows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ExpectedRow& expected = kExpectedRows[i];
        SCOPED_TRACE("row " + std::to_string(expected.number));
        EXPECT_EQ(&engine::queryRow(expected.number), &table[i]);
        EXPECT_EQ(table[i].role, expected.role);
        EXPECT_EQ(table[i].prefix, expected.prefix);
        EXPECT_EQ(table[i].start, expected.start);
        EXPECT_EQ(table[i].end, expected.end);
        EXPECT_EQ(table[i].label, expected.label);
        EXPECT_EQ(engine::labelName(table[i].label), expected.labelName);
    }
}

TEST(QueryTable, HoldsTheSnapshotEndAndTheNoValueMessage) {
    EXPECT_EQ(engine::kSnapshotCut.end, u"</font>");
    EXPECT_EQ(engine::labelName(Label::bl_kz), "bl_kz");
    EXPECT_EQ(engine::kNoPageRankMessage,
              cp({0x8BE5, 0x57DF, 0x540D, 0x4E0D, 0x5B58, 0x5728, 0x002C, 0x6216, 0x8005}) + u"pr" +
                  cp({0x503C, 0x4E3A, 0x7A7A}));
    EXPECT_EQ(engine::kNoPageRankMessage.size(), 14u);
}

engine::Settings distinctHosts() {
    engine::Settings settings;
    settings.hostBaidu = "baidu.test";
    settings.hostGoogleHk = "hk.google.test:8080";
    settings.hostGoogleCn = "cn.google.test";
    settings.hostYahooCn = "yahoo.test";
    settings.hostSogou = "sogou.test";
    settings.hostSoso = "soso.test";
    settings.hostWebmasterTools = "tools.test:81";
    return settings;
}

struct UrlCase {
    int row;
    std::u16string domain;
    std::string url;
};

class QueryUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(QueryUrl, JoinsSchemeHostPrefixAndTheDomainAsData) {
    EXPECT_EQ(engine::queryUrl(GetParam().row, GetParam().domain, distinctHosts()), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QueryUrl,
    testing::Values(
        UrlCase{1, u"example.com", "http://baidu.test/s?wd=site%3Aexample.com"},
        UrlCase{2, u"example.com",
                "http://hk.google.test:8080/search?hl=zh-CN&q=site%3Aexample.com"},
        UrlCase{3, u"example.com", "http://yahoo.test/search?bwm=p&p=example.com"},
        UrlCase{4, u"example.com", "http://sogou.test/web?query=example.com"},
        UrlCase{5, u"example.com", "http://soso.test/q?w=site%3Aexample.com"},
        UrlCase{6, u"example.com", "http://baidu.test/s?wd=domain%3Aexample.com"},
        UrlCase{7, u"example.com", "http://cn.google.test/search?hl=zh-CN&q=link%3Aexample.com"},
        UrlCase{8, u"example.com", "http://yahoo.test/search?bwm=i&p=example.com"},
        UrlCase{9, u"example.com", "http://sogou.test/web?query=domain%3Aexample.com"},
        UrlCase{10, u"example.com", "http://soso.test/q?w=link%3Aexample.com"},
        UrlCase{11, u"example.com", "http://tools.test:81/tools/pr.php?site=example.com"},
        UrlCase{12, u"example.com", "http://tools.test:81/tools/alexa.php?url=example.com"},
        UrlCase{1, u"", "http://baidu.test/s?wd=site%3A"},
        UrlCase{12, u"", "http://tools.test:81/tools/alexa.php?url="},
        // The domain text is one value of the query: what would end it, start a parameter, a
        // fragment or an escape is percent-encoded; a scheme and a path stand as typed.
        UrlCase{1, u" http://a b.com/?x=1&y#z ",
                "http://baidu.test/s?wd=site%3A%20http://a%20b.com/%3Fx=1%26y%23z%20"},
        UrlCase{2, u"a#b.com", "http://hk.google.test:8080/search?hl=zh-CN&q=site%3Aa%23b.com"},
        UrlCase{3, u"a&wd=x", "http://yahoo.test/search?bwm=p&p=a%26wd=x"},
        UrlCase{11, u"a%zz+1", "http://tools.test:81/tools/pr.php?site=a%25zz%2B1"},
        // 中文.cn: the characters as their UTF-8 bytes, percent-encoded
        UrlCase{5, cp({0x4E2D, 0x6587}) + u".cn",
                "http://soso.test/q?w=site%3A%E4%B8%AD%E6%96%87.cn"},
        // a surrogate pair (U+1F600) is one character; a lone surrogate becomes U+FFFD
        UrlCase{4, cp({0xD83D, 0xDE00}), "http://sogou.test/web?query=%F0%9F%98%80"},
        UrlCase{4, cp({u'a', 0xD800, u'b', 0xDC00}),
                "http://sogou.test/web?query=a%EF%BF%BDb%EF%BF%BD"},
        UrlCase{4, cp({0xDE00, 0xD83D}), "http://sogou.test/web?query=%EF%BF%BD%EF%BF%BD"}),
    [](const auto& info) {
        return "row" + std::to_string(info.param.row) + "_case" + std::to_string(info.index);
    });

TEST(QueryUrl, RefusesARowOutsideTheTable) {
    EXPECT_THROW(engine::queryUrl(0, u"x", distinctHosts()), std::out_of_range);
    EXPECT_THROW(engine::queryUrl(13, u"x", distinctHosts()), std::out_of_range);
}

}  // namespace
