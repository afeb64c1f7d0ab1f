// The query table's rows and signs, and the query URL of each row.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "engine/query/query_table.h"

namespace {

using engine::Result;
using engine::Role;

// Text from code points written as numbers.
std::u16string cp(std::initializer_list<char16_t> codes) {
    return std::u16string(codes);
}

// The rows' roles, prefixes and labels written out again: the fakes and the other tests take
// their prefixes from the engine's table, so only this copy catches a prefix that an engine would
// not understand or a row answered by another engine. The markers are not written again: the
// pages kept for each row (tests/data/engine_pages) are what they must match.
struct ExpectedRow {
    int number;
    Role role;
    std::string prefix;
    Result result;
    std::string resultName;
};

const ExpectedRow kExpectedRows[] = {
    {1, Role::Baidu, "/s?wd=site%3A", Result::BaiduIndexedPages, "baiduIndexedPages"},
    {2, Role::GoogleHk, "/search?hl=zh-CN&q=site%3A", Result::GoogleIndexedPages,
     "googleIndexedPages"},
    {3, Role::YahooCn, "/search?bwm=p&p=", Result::YahooIndexedPages, "yahooIndexedPages"},
    {4, Role::Sogou, "/web?query=", Result::SogouIndexedPages, "sogouIndexedPages"},
    {5, Role::Soso, "/q?w=site%3A", Result::SosoIndexedPages, "sosoIndexedPages"},
    {6, Role::Baidu, "/s?wd=domain%3A", Result::BaiduBacklinks, "baiduBacklinks"},
    {7, Role::GoogleCn, "/search?hl=zh-CN&q=link%3A", Result::GoogleBacklinks, "googleBacklinks"},
    {8, Role::YahooCn, "/search?bwm=i&p=", Result::YahooBacklinks, "yahooBacklinks"},
    {9, Role::Sogou, "/web?query=domain%3A", Result::SogouBacklinks, "sogouBacklinks"},
    {10, Role::Soso, "/q?w=link%3A", Result::SosoBacklinks, "sosoBacklinks"},
    {11, Role::WebmasterTools, "/tools/pr.php?site=", Result::PageRank, "pageRank"},
    {12, Role::WebmasterTools, "/tools/alexa.php?url=", Result::AlexaRank, "alexaRank"},
};

TEST(QueryTable, HoldsTheTwelveRowsInFetchOrder) {
    const auto& table = engine::queryTable();
    ASSERT_EQ(table.size(), std::size(kExpectedRows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ExpectedRow& expected = kExpectedRows[i];
        SCOPED_TRACE("row " + std::to_string(expected.number));
        EXPECT_EQ(&engine::queryRow(expected.number), &table[i]);
        EXPECT_EQ(table[i].role, expected.role);
        EXPECT_EQ(table[i].prefix, expected.prefix);
        EXPECT_FALSE(table[i].start.empty() || table[i].end.empty());
        EXPECT_EQ(table[i].result, expected.result);
        EXPECT_EQ(engine::resultName(table[i].result), expected.resultName);
    }
}

// An empty marker or sign would stand in every page: a further pair would then cut from the
// page's first character, and every page would count as a wall or as "nothing found".
TEST(QueryTable, TodaysFormsAndSignsAreNeverEmpty) {
    for (const engine::QueryRow& row : engine::queryTable()) {
        for (const engine::MarkerPair& pair : row.furtherPairs) {
            EXPECT_FALSE(pair.start.empty() || pair.end.empty()) << engine::resultName(row.result);
        }
    }
    for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
        const engine::AnswerSigns& signs = engine::answerSigns(endpoint.role);
        for (const auto& texts : {signs.wallTexts, signs.nothingFoundTexts}) {
            for (const std::u16string_view text : texts) {
                EXPECT_FALSE(text.empty()) << static_cast<int>(endpoint.role);
            }
        }
        for (const auto& beginnings : {signs.wallHosts, signs.wallPaths}) {
            for (const std::string_view beginning : beginnings) {
                EXPECT_FALSE(beginning.empty()) << static_cast<int>(endpoint.role);
            }
        }
    }
}

// A host of its own for each role, set field by field: a role that reads another role's field,
// or a row of another role, sends its request to the wrong host.
const std::map<Role, std::string> kHostOfRole = {
    {Role::Baidu, "baidu.test"},
    {Role::GoogleHk, "hk.google.test:8080"},
    {Role::GoogleCn, "cn.google.test"},
    {Role::YahooCn, "yahoo.test"},
    {Role::Sogou, "sogou.test"},
    {Role::Soso, "soso.test"},
    {Role::WebmasterTools, "tools.test:81"},
};

engine::Settings distinctHosts() {
    engine::Settings settings;
    settings.hostBaidu = kHostOfRole.at(Role::Baidu);
    settings.hostGoogleHk = kHostOfRole.at(Role::GoogleHk);
    settings.hostGoogleCn = kHostOfRole.at(Role::GoogleCn);
    settings.hostYahooCn = kHostOfRole.at(Role::YahooCn);
    settings.hostSogou = kHostOfRole.at(Role::Sogou);
    settings.hostSoso = kHostOfRole.at(Role::Soso);
    settings.hostWebmasterTools = kHostOfRole.at(Role::WebmasterTools);
    return settings;
}

// "http://", the host of the row's role and the row's prefix, from the expected rows above.
std::string urlStart(int row) {
    const ExpectedRow& expected = kExpectedRows[row - 1];
    return "http://" + kHostOfRole.at(expected.role) + expected.prefix;
}

class QueryUrlRow : public testing::TestWithParam<int> {};

TEST_P(QueryUrlRow, JoinsSchemeTheRolesHostThePrefixAndTheDomain) {
    const int row = GetParam();
    EXPECT_EQ(engine::queryUrl(row, u"example.com", distinctHosts()),
              urlStart(row) + "example.com");
    EXPECT_EQ(engine::queryUrl(row, u"", distinctHosts()), urlStart(row));
}

INSTANTIATE_TEST_SUITE_P(Rows, QueryUrlRow, testing::Range(1, engine::kRowCount + 1),
                         [](const auto& info) { return "row" + std::to_string(info.param); });

struct DomainCase {
    int row;
    std::u16string domain;
    std::string asData;  // what follows the row's prefix
};

class QueryUrlDomain : public testing::TestWithParam<DomainCase> {};

TEST_P(QueryUrlDomain, FollowsThePrefixAsData) {
    EXPECT_EQ(engine::queryUrl(GetParam().row, GetParam().domain, distinctHosts()),
              urlStart(GetParam().row) + GetParam().asData);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QueryUrlDomain,
    testing::Values(
        // The domain text is one value of the query: what would end it, start a parameter, a
        // fragment or an escape is percent-encoded; a scheme and a path stand as typed.
        DomainCase{1, u" http://a b.com/?x=1&y#z ", "%20http://a%20b.com/%3Fx=1%26y%23z%20"},
        DomainCase{2, u"a#b.com", "a%23b.com"}, DomainCase{3, u"a&wd=x", "a%26wd=x"},
        DomainCase{11, u"a%zz+1", "a%25zz%2B1"},
        // 中文.cn: the characters as their UTF-8 bytes, percent-encoded
        DomainCase{5, cp({0x4E2D, 0x6587}) + u".cn", "%E4%B8%AD%E6%96%87.cn"},
        // a surrogate pair (U+1F600) is one character; a lone surrogate becomes U+FFFD
        DomainCase{4, cp({0xD83D, 0xDE00}), "%F0%9F%98%80"},
        DomainCase{4, cp({u'a', 0xD800, u'b', 0xDC00}), "a%EF%BF%BDb%EF%BF%BD"},
        DomainCase{4, cp({0xDE00, 0xD83D}), "%EF%BF%BD%EF%BF%BD"}),
    [](const auto& info) {
        return "row" + std::to_string(info.param.row) + "_case" + std::to_string(info.index);
    });

TEST(QueryUrl, RefusesARowOutsideTheTable) {
    EXPECT_THROW(engine::queryUrl(0, u"x", distinctHosts()), std::out_of_range);
    EXPECT_THROW(engine::queryUrl(13, u"x", distinctHosts()), std::out_of_range);
}

}  // namespace
