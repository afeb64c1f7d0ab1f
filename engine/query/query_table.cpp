// The query table: for every query its endpoint role, URL prefix, markers, result label and the
// group its result is handed on with; beside them the other forms the count lines have had,
// today's and earlier years', and the signs of the pages that are no result page (walls,
// "nothing found").
// Each of these texts is written once, as a reader reads it on the page, with the way its engine
// sends that page: in GBK, or in UTF-8 as today's engines send every page. The markers match page
// text as fetchPage makes it (code page 936 decoding, blanks removed), so the form compared is made
// from the written text by that decoder, once, at the table's first use: a GBK text reads as
// itself, a UTF-8 text as the code page 936 reading of its bytes. Such a reading holds when the
// text starts right after markup, a blank or a digit (no byte of a character before it to pair
// with). What follows a start marker is the count, or a blank or a tag before it, none of which
// pairs with a last byte left over: that byte reads as "?". After any other text, what follows
// could pair with such a byte, so the reading stops before it.
#include <algorithm>
#include <deque>
#include <stdexcept>
#include <vector>

#include "engine/query/query_table.h"
#include "engine/request/url_encoding.h"
#include "engine/request/utf8.h"
#include "engine/text/page_text.h"

namespace engine {

namespace {

// How an engine sends the page a text stands in.
enum class Sent { Gbk, Utf8 };

// A start and an end text as a reader reads them on a page sent as `sent`.
struct PhrasePair {
    Sent sent;
    std::u16string_view start;
    std::u16string_view end;
};

// The further forms of a row's count line: each pair after each box that the line has been printed
// in (the start text follows the box's markup directly), box by box.
constexpr std::array<std::u16string_view, 1> kNoBox{u""};
struct CountForms {
    std::span<const std::u16string_view> boxes = kNoBox;
    std::span<const PhrasePair> pairs{};
};

// clang-format off
// Baidu's count lines. On a site: page "该网站共有 <b style="color:#333">N</b> 个网页被百度收录"
// (its tip, described with that markup by public scrapers' patterns) and the tip
// "<p><b>找到相关结果数约N个</b></p>" of a "c-border c-row site_tip" box, "找到相关结果数N" where
// the count is exact; on any result page "百度为您找到相关结果约N个" in its wrappers
// (<div class="nums">, <span class="nums_text">), and before it "找到相关结果约N个", also as the
// GBK pages of those years held it.
constexpr PhrasePair kBaiduSitePages{Sent::Utf8,        u"该网站共有",             u"个网页被百度收录"};
constexpr PhrasePair kBaiduResultsCount{Sent::Utf8,     u"找到相关结果数约",       u"个"};
constexpr PhrasePair kBaiduResultsCountExact{Sent::Utf8, u"找到相关结果数",        u"个"};
constexpr PhrasePair kBaiduFoundAbout{Sent::Utf8,       u"百度为您找到相关结果约", u"个"};
constexpr PhrasePair kBaiduResultsAbout{Sent::Utf8,     u"找到相关结果约",         u"个"};
constexpr PhrasePair kBaiduResultsAboutGbk{Sent::Gbk,   u"找到相关结果约",         u"个"};
constexpr std::array kBaiduSiteForms{kBaiduSitePages, kBaiduResultsCount, kBaiduResultsCountExact,
                                     kBaiduFoundAbout, kBaiduResultsAbout, kBaiduResultsAboutGbk};
constexpr std::array kBaiduDomainForms{kBaiduFoundAbout, kBaiduResultsCount,
                                       kBaiduResultsCountExact, kBaiduResultsAbout,
                                       kBaiduResultsAboutGbk};
// Google's result count line, in the box of each id it has had ("result-stats" today,
// "resultStats" before, also unquoted, also after a class attribute): "About N results",
// "约有 N 项结果", "約有 N 項結果", and the Simplified Chinese lines of earlier years, "找到约 N 条
// 结果", "获得约 N 条结果", "获得 N 条结果" (an exact count) and "约 N 条结果". Each phrase is tried
// before any that begins it.
constexpr std::array<std::u16string_view, 3> kGoogleBoxes{
    u"id=\"result-stats\">", u"id=\"resultStats\">", u"id=resultStats>"};
constexpr std::array kGooglePairs{
    PhrasePair{Sent::Utf8, u"About",  u"result"},
    PhrasePair{Sent::Utf8, u"约有",   u"项结果"},
    PhrasePair{Sent::Utf8, u"約有",   u"項結果"},
    PhrasePair{Sent::Utf8, u"找到约", u"条结果"},
    PhrasePair{Sent::Utf8, u"获得约", u"条结果"},
    PhrasePair{Sent::Utf8, u"获得",   u"条结果"},
    PhrasePair{Sent::Utf8, u"约",     u"条结果"},
};
// Sogou: "搜狗已为您找到约N条相关结果" (in <p class="num-tips">, the count bare or in
// <span id="scd_num">), the count comment after the line rather than in it ("找到约N条结果
// <!--resultbarnum:N-->" in <div class="mun">), the count of <span id="scd_num"> in "找到约 …
// 条结果", and <p class="sr-num">找到约N条结果</p>.
constexpr std::array kSogouPairs{
    PhrasePair{Sent::Utf8, u"搜狗已为您找到约",         u"条相关结果"},
    PhrasePair{Sent::Utf8, u"resultbarnum:",            u"-->"},
    PhrasePair{Sent::Utf8, u"id=\"scd_num\">",          u"</span>"},
    PhrasePair{Sent::Utf8, u"class=\"sr-num\">找到约",  u"条结果"},
};
// clang-format on

// A row as written: its own markers as a reader reads them, the forms of its further pairs, and
// the site's words for "no value" (sent as the markers are).
struct RowSource {
    Role role;
    std::string_view prefix;
    PhrasePair markers;
    Result result;
    Group group;
    CountForms further{};
    std::u16string_view noValueText{};
};

constexpr std::u16string_view kNoPageRankText = u"该域名不存在,或者pr值为空";

// Row 11 reads "<stong>", as the PageRank lookup writes it; row 12 has "<strong>".
// clang-format off
constexpr std::array<RowSource, kRowCount> kRowSources{{
    {Role::Baidu,          "/s?wd=site%3A",              {Sent::Gbk,  u"相关网页",      u"篇"},         Result::BaiduIndexedPages,   Group::IndexedPages, {kNoBox, kBaiduSiteForms}},
    {Role::GoogleHk,       "/search?hl=zh-CN&q=site%3A", {Sent::Utf8, u"约 <b>",        u"</b> 条"},    Result::GoogleIndexedPages,   Group::IndexedPages, {kGoogleBoxes, kGooglePairs}},
    {Role::YahooCn,        "/search?bwm=p&p=",           {Sent::Utf8, u"共 <strong>",   u"</strong>"},  Result::YahooIndexedPages,   Group::IndexedPages},
    {Role::Sogou,          "/web?query=",                {Sent::Gbk,  u"resultbarnum:", u"-->个"},      Result::SogouIndexedPages,   Group::IndexedPages, {kNoBox, kSogouPairs}},
    {Role::Soso,           "/q?w=site%3A",               {Sent::Gbk,  u"约",            u"项"},         Result::SosoIndexedPages,  Group::IndexedPages},
    {Role::Baidu,          "/s?wd=domain%3A",            {Sent::Gbk,  u"相关网页",      u"篇"},         Result::BaiduBacklinks,  Group::Backlinks,    {kNoBox, kBaiduDomainForms}},
    {Role::GoogleCn,       "/search?hl=zh-CN&q=link%3A", {Sent::Utf8, u"约 <b>",        u"</b> 条"},    Result::GoogleBacklinks,  Group::Backlinks,    {kGoogleBoxes, kGooglePairs}},
    {Role::YahooCn,        "/search?bwm=i&p=",           {Sent::Utf8, u"共 <strong>",   u"</strong>"},  Result::YahooBacklinks,  Group::Backlinks},
    {Role::Sogou,          "/web?query=domain%3A",       {Sent::Gbk,  u"resultbarnum:", u"-->个"},      Result::SogouBacklinks,  Group::Backlinks,    {kNoBox, kSogouPairs}},
    {Role::Soso,           "/q?w=link%3A",               {Sent::Gbk,  u"约",            u"项"},         Result::SosoBacklinks, Group::Backlinks},
    {Role::WebmasterTools, "/tools/pr.php?site=",        {Sent::Gbk,  u"站点的pr值是: <font color=red><stong>", u"</stong></font>"}, Result::PageRank,     Group::Ranks, {}, kNoPageRankText},
    {Role::WebmasterTools, "/tools/alexa.php?url=",      {Sent::Gbk,  u"<font color=red><strong>",             u"</strong></font>"}, Result::AlexaRank, Group::Ranks},
}};
// clang-format on

// A role's signs as written; today's engines send their walls and "nothing found" pages in
// UTF-8.
struct SignSource {
    std::span<const std::string_view> wallHosts{};
    std::span<const std::string_view> wallPaths{};
    std::span<const std::u16string_view> wallTexts{};
    std::span<const std::u16string_view> nothingFoundTexts{};
    Sent sent = Sent::Utf8;
};

// clang-format off
// Baidu's verification: a redirection to its wappass host, or the page whose title begins
// "百度安全验证" (in its title: a result page may quote the words). Nothing found:
// "抱歉没有找到与“…”相关的网页", "很抱歉，没有找到与“…”相关的网页".
constexpr std::array<std::string_view, 1> kBaiduWallHosts{"wappass."};
constexpr std::array<std::u16string_view, 1> kBaiduWallTexts{u"<title>百度安全验证"};
constexpr std::array<std::u16string_view, 2> kBaiduNothingFound{u"抱歉没有找到与",
                                                                u"很抱歉，没有找到与"};
// Google's verification: a redirection to its /sorry/ page, that page's "Our systems have
// detected unusual traffic from your computer network", and the page that asks for JavaScript:
// its link for those who have trouble reaching the search, which asks for the search again with
// "emsg=SG_REL" (in every language; its refresh to /httpservice/retry/enablejs is no sign, as
// result pages carry it too). Nothing found: "did not match any documents",
// "找不到和您查询的“…”相符的内容或信息", "找不到符合搜尋字詞「…」的文件".
constexpr std::array<std::string_view, 1> kGoogleWallPaths{"/sorry/"};
constexpr std::array<std::u16string_view, 2> kGoogleWallTexts{
    u"Our systems have detected unusual traffic from your computer network",
    u"emsg=SG_REL",
};
constexpr std::array<std::u16string_view, 3> kGoogleNothingFound{
    u"did not match any documents", u"找不到和您查询的", u"找不到符合搜尋字詞"};
// Sogou's verification: a redirection to its /antispider/ page, whose text begins with the
// sentence below. Nothing found: "抱歉，没有找到与“…”相关的网页".
constexpr std::array<std::string_view, 1> kSogouWallPaths{"/antispider"};
constexpr std::array<std::u16string_view, 1> kSogouWallTexts{
    u"用户您好，我们的系统检测到您网络中存在异常访问请求"};
constexpr std::array<std::u16string_view, 1> kSogouNothingFound{u"抱歉，没有找到与"};

// Indexed by Role.
constexpr std::array<SignSource, 7> kSignSources{{
    {kBaiduWallHosts, {},               kBaiduWallTexts,  kBaiduNothingFound},   // Baidu
    {{},              kGoogleWallPaths, kGoogleWallTexts, kGoogleNothingFound},  // GoogleHk
    {{},              kGoogleWallPaths, kGoogleWallTexts, kGoogleNothingFound},  // GoogleCn
    {},                                                                          // YahooCn
    {{},              kSogouWallPaths,  kSogouWallTexts,  kSogouNothingFound},   // Sogou
    {},                                                                          // Soso
    {},                                                                          // WebmasterTools
}};
static_assert(kSignSources.size() == kRoleHosts.size(), "signs for each role");
// clang-format on

// What follows a text on its page: the count (after a start marker), or anything.
enum class Follows { Count, Anything };

// The page text that `text` gives where it stands on a page sent as `sent` (see the top of this
// file).
std::u16string pageTextOf(Sent sent, std::u16string_view text, Follows follows) {
    std::u16string read(text);
    if (sent == Sent::Utf8) {
        const std::string bytes = toUtf8(text);
        read = decodeCp936(bytes);
        // A last byte that a following byte would pair with: the reading grows by no character
        // when one follows.
        const bool lastByteLeftOver = decodeCp936(bytes + '@').size() == read.size();
        if (lastByteLeftOver && follows == Follows::Anything) {
            read.pop_back();
        }
    }
    stripBlanks(read);
    return read;
}

// The table as the run compares it, made once from the texts above.
struct Readings {
    std::deque<std::u16string> texts;  // every reading, at a place of its own for good
    std::array<std::vector<MarkerPair>, kRowCount> forms;
    std::array<QueryRow, kRowCount> rows{};
    std::array<std::vector<std::u16string_view>, kSignSources.size()> wallTexts;
    std::array<std::vector<std::u16string_view>, kSignSources.size()> nothingFoundTexts;
    std::array<AnswerSigns, kSignSources.size()> signs{};

    std::u16string_view keep(std::u16string text) { return texts.emplace_back(std::move(text)); }

    MarkerPair pairOf(const PhrasePair& pair, std::u16string_view box = {}) {
        return {keep(pageTextOf(pair.sent, std::u16string(box) + std::u16string(pair.start),
                                Follows::Count)),
                keep(pageTextOf(pair.sent, pair.end, Follows::Anything))};
    }

    std::vector<std::u16string_view> signsOf(const SignSource& source,
                                             std::span<const std::u16string_view> written) {
        std::vector<std::u16string_view> read;
        for (const std::u16string_view text : written) {
            read.push_back(keep(pageTextOf(source.sent, text, Follows::Anything)));
        }
        return read;
    }

    Readings() {
        for (std::size_t at = 0; at < kRowCount; ++at) {
            const RowSource& source = kRowSources[at];
            for (const std::u16string_view box : source.further.boxes) {
                for (const PhrasePair& pair : source.further.pairs) {
                    forms[at].push_back(pairOf(pair, box));
                }
            }
            const MarkerPair own = pairOf(source.markers);
            const std::u16string_view noValue =
                source.noValueText.empty()
                    ? std::u16string_view{}
                    : keep(pageTextOf(source.markers.sent, source.noValueText, Follows::Anything));
            rows[at] = {source.role,  source.prefix, own.start,      own.end, source.result,
                        source.group, forms[at],     Reading::Count, noValue};
        }
        for (std::size_t role = 0; role < kSignSources.size(); ++role) {
            const SignSource& source = kSignSources[role];
            wallTexts[role] = signsOf(source, source.wallTexts);
            nothingFoundTexts[role] = signsOf(source, source.nothingFoundTexts);
            signs[role] = {source.wallHosts, source.wallPaths, wallTexts[role],
                           nothingFoundTexts[role]};
        }
    }
};

const Readings& readings() {
    static const Readings made;
    return made;
}

// rowsOf hands out a run of neighbouring rows: each group's rows stand together, the groups in
// the order of kGroups, and none is empty.
constexpr bool groupsFollowKGroups() {
    std::size_t row = 0;
    for (const Group group : kGroups) {
        const std::size_t first = row;
        while (row < kRowSources.size() && kRowSources[row].group == group) {
            ++row;
        }
        if (row == first) {
            return false;
        }
    }
    return row == kRowSources.size();
}
static_assert(groupsFollowKGroups());

// The snapshot line is cut before its group is handed on.
constexpr std::size_t handedOnAt(Group group) {
    std::size_t at = 0;
    while (at < kGroups.size() && kGroups[at] != group) {
        ++at;
    }
    return at;
}
static_assert(handedOnAt(kRowSources[kSnapshotCut.row - 1].group) <=
              handedOnAt(kSnapshotCut.group));

// Indexed by Result: the names stand in the enum's order.
constexpr auto kResultNames = std::to_array<std::string_view>({
    "baiduIndexedPages",
    "googleIndexedPages",
    "yahooIndexedPages",
    "sogouIndexedPages",
    "sosoIndexedPages",
    "baiduBacklinks",
    "googleBacklinks",
    "yahooBacklinks",
    "sogouBacklinks",
    "sosoBacklinks",
    "pageRank",
    "alexaRank",
    "baiduSnapshotLine",
});
static_assert(kResultNames.size() == kResultCount, "one name for each result");

// hostOf finds a role's entry by the role's value.
constexpr bool rolesInEnumOrder() {
    for (std::size_t i = 0; i < kRoleHosts.size(); ++i) {
        if (kRoleHosts[i].role != static_cast<Role>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(rolesInEnumOrder());

}  // namespace

const std::u16string_view kNoPageRankMessage = kNoPageRankText;

const AnswerSigns& answerSigns(Role role) {
    return readings().signs.at(static_cast<std::size_t>(role));
}

const std::array<QueryRow, kRowCount>& queryTable() {
    return readings().rows;
}

const QueryRow& queryRow(int row) {
    if (row < 1 || row > kRowCount) {
        throw std::out_of_range("query table row " + std::to_string(row));
    }
    return queryTable()[static_cast<std::size_t>(row - 1)];
}

std::span<const QueryRow> rowsOf(Group group) {
    const auto inGroup = [group](const QueryRow& row) { return row.group == group; };
    const auto& table = queryTable();
    const auto first = std::find_if(table.begin(), table.end(), inGroup);
    const auto end = std::find_if_not(first, table.end(), inGroup);
    return {first, end};
}

std::u16string snapshotStart(std::u16string_view domain) {
    std::u16string marker;
    marker.reserve(domain.size() + 2);
    marker += u'>';
    marker += domain;
    marker += u'/';
    return marker;
}

std::string_view resultName(Result result) {
    return kResultNames.at(static_cast<std::size_t>(result));
}

const std::string& hostOf(Role role, const Settings& settings) {
    return settings.*kRoleHosts.at(static_cast<std::size_t>(role)).host;
}

std::string queryUrl(int row, std::u16string_view domain, const Settings& settings) {
    return queryUrl(queryRow(row), domain, settings);
}

std::string queryUrl(const QueryRow& row, std::u16string_view domain, const Settings& settings) {
    return "http://" + hostOf(row.role, settings) + std::string(row.prefix) +
           encodeQueryData(domain);
}

}  // namespace engine
