// The query table: for every query its endpoint role, URL prefix, markers, result label and the
// group its result is handed on with.
// The markers match page text as getdata makes it: code page 936 decoding, blanks removed, so
// the UTF-8 pages of Google and Yahoo are matched through their code page 936 readings.
// Beside them stand the other forms the count lines have had, today's and earlier years', and the
// signs of the pages that are no result page (walls, "nothing found"). The engines send UTF-8, so
// each of these texts is written as its code page 936 reading, with the UTF-8 text it reads in
// the comment; a form of the years of GBK pages is written as itself. A reading
// holds when the text starts right after markup or a digit (no other byte of a character before
// it to pair with); a "?" at its end is a last byte that a following digit or blank leaves
// unpaired, and a reading that a following character could change is cut before that character.
// Readings that fall on the private use area are written with their \u escapes.
#include <algorithm>
#include <stdexcept>

#include "engine/query_table.h"
#include "engine/url_encoding.h"

namespace engine {

namespace {

// clang-format off
// Baidu's count lines. On a site: page "该网站共有 <b style="color:#333">N</b> 个网页被百度收录"
// (its tip, described with that markup by public scrapers' patterns) and the tip
// "<p><b>找到相关结果数约N个</b></p>" of a "c-border c-row site_tip" box, "找到相关结果数N" where
// the count is exact; on any result page "百度为您找到相关结果约N个" in its wrappers
// (<div class="nums">, <span class="nums_text">), and before it "找到相关结果约N个", also as the
// GBK pages of those years held it.
constexpr MarkerPair kBaiduSitePages{u"璇ョ綉绔欏叡鏈?",                   u"涓\ue046綉椤佃\ue766鐧惧害鏀跺綍"};
constexpr MarkerPair kBaiduResultsCount{u"鎵惧埌鐩稿叧缁撴灉鏁扮害",         u"涓"};
constexpr MarkerPair kBaiduResultsCountExact{u"鎵惧埌鐩稿叧缁撴灉鏁?",     u"涓"};
constexpr MarkerPair kBaiduFoundAbout{u"鐧惧害涓烘偍鎵惧埌鐩稿叧缁撴灉绾?",  u"涓"};
constexpr MarkerPair kBaiduResultsAbout{u"鎵惧埌鐩稿叧缁撴灉绾?",         u"涓"};
constexpr MarkerPair kBaiduResultsAboutGbk{u"找到相关结果约",             u"个"};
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
constexpr std::array kGoogleForms{
    MarkerPair{u"id=\"result-stats\">About",   u"result"},
    MarkerPair{u"id=\"result-stats\">绾︽湁",  u"椤圭粨鏋"},
    MarkerPair{u"id=\"result-stats\">绱勬湁",  u"闋呯祼鏋"},
    MarkerPair{u"id=\"result-stats\">鎵惧埌绾?", u"鏉＄粨鏋"},
    MarkerPair{u"id=\"result-stats\">鑾峰緱绾?", u"鏉＄粨鏋"},
    MarkerPair{u"id=\"result-stats\">鑾峰緱",  u"鏉＄粨鏋"},
    MarkerPair{u"id=\"result-stats\">绾?",    u"鏉＄粨鏋"},
    MarkerPair{u"id=\"resultStats\">About",    u"result"},
    MarkerPair{u"id=\"resultStats\">绾︽湁",   u"椤圭粨鏋"},
    MarkerPair{u"id=\"resultStats\">绱勬湁",   u"闋呯祼鏋"},
    MarkerPair{u"id=\"resultStats\">鎵惧埌绾?", u"鏉＄粨鏋"},
    MarkerPair{u"id=\"resultStats\">鑾峰緱绾?", u"鏉＄粨鏋"},
    MarkerPair{u"id=\"resultStats\">鑾峰緱",   u"鏉＄粨鏋"},
    MarkerPair{u"id=\"resultStats\">绾?",     u"鏉＄粨鏋"},
    MarkerPair{u"id=resultStats>About",        u"result"},
    MarkerPair{u"id=resultStats>绾︽湁",       u"椤圭粨鏋"},
    MarkerPair{u"id=resultStats>绱勬湁",       u"闋呯祼鏋"},
    MarkerPair{u"id=resultStats>鎵惧埌绾?",     u"鏉＄粨鏋"},
    MarkerPair{u"id=resultStats>鑾峰緱绾?",     u"鏉＄粨鏋"},
    MarkerPair{u"id=resultStats>鑾峰緱",       u"鏉＄粨鏋"},
    MarkerPair{u"id=resultStats>绾?",         u"鏉＄粨鏋"},
};
// Sogou: "搜狗已为您找到约N条相关结果" (in <p class="num-tips">, the count bare or in
// <span id="scd_num">), the count comment after the line rather than in it ("找到约N条结果
// <!--resultbarnum:N-->" in <div class="mun">), the count of <span id="scd_num"> in "找到约 …
// 条结果", and <p class="sr-num">找到约N条结果</p>.
constexpr std::array kSogouForms{
    MarkerPair{u"鎼滅嫍宸蹭负鎮ㄦ壘鍒扮害",    u"鏉＄浉鍏崇粨鏋"},
    MarkerPair{u"resultbarnum:",                u"-->"},
    MarkerPair{u"id=\"scd_num\">",            u"</span>"},
    MarkerPair{u"class=\"sr-num\">鎵惧埌绾?",  u"鏉＄粨鏋"},
};
// clang-format on

// Row 11 reads "<stong>", as the PageRank lookup writes it; row 12 has "<strong>".
// clang-format off
constexpr std::array<QueryRow, kRowCount> kQueryTable{{
    {Role::Baidu,          "/s?wd=site%3A",              u"相关网页",     u"篇",         Label::lb_res,   Group::IndexedPages, kBaiduSiteForms},
    {Role::GoogleHk,       "/search?hl=zh-CN&q=site%3A", u"绾?<b>",       u"</b>鏉",     Label::lg_res,   Group::IndexedPages, kGoogleForms},
    {Role::YahooCn,        "/search?bwm=p&p=",           u"鍏?<strong>",  u"</strong>",  Label::ly_res,   Group::IndexedPages},
    {Role::Sogou,          "/web?query=",                u"resultbarnum:", u"-->个",     Label::ls_res,   Group::IndexedPages, kSogouForms},
    {Role::Soso,           "/q?w=site%3A",               u"约",           u"项",         Label::lso_res,  Group::IndexedPages},
    {Role::Baidu,          "/s?wd=domain%3A",            u"相关网页",     u"篇",         Label::lbf_res,  Group::Backlinks,    kBaiduDomainForms},
    {Role::GoogleCn,       "/search?hl=zh-CN&q=link%3A", u"绾?<b>",       u"</b>鏉",     Label::lgf_res,  Group::Backlinks,    kGoogleForms},
    {Role::YahooCn,        "/search?bwm=i&p=",           u"鍏?<strong>",  u"</strong>",  Label::lyf_res,  Group::Backlinks},
    {Role::Sogou,          "/web?query=domain%3A",       u"resultbarnum:", u"-->个",     Label::lsf_res,  Group::Backlinks,    kSogouForms},
    {Role::Soso,           "/q?w=link%3A",               u"约",           u"项",         Label::lsof_res, Group::Backlinks},
    {Role::WebmasterTools, "/tools/pr.php?site=",        u"站点的pr值是:<fontcolor=red><stong>", u"</stong></font>", Label::lpr,     Group::Ranks},
    {Role::WebmasterTools, "/tools/alexa.php?url=",      u"<fontcolor=red><strong>",             u"</strong></font>", Label::lbalexa, Group::Ranks},
}};
// clang-format on

// clang-format off
// Baidu's verification: a redirection to its wappass host, or the page titled "百度安全验证" (its
// title whole: a result page may quote the words).
// Nothing found: "抱歉没有找到与“…”相关的网页", "很抱歉，没有找到与“…”相关的网页".
constexpr std::array<std::string_view, 1> kBaiduWallHosts{"wappass."};
constexpr std::array<std::u16string_view, 1> kBaiduWallTexts{u"<title>鐧惧害瀹夊叏楠岃瘉</title>"};
constexpr std::array<std::u16string_view, 2> kBaiduNothingFound{
    u"鎶辨瓑娌℃湁鎵惧埌涓",          // 抱歉没有找到与
    u"寰堟姳姝夛紝娌℃湁鎵惧埌涓",    // 很抱歉，没有找到与
};
// Google's verification: a redirection to its /sorry/ page, that page's "Our systems have
// detected unusual traffic from your computer network", and the page that asks for JavaScript:
// its link for those who have trouble reaching the search, which asks for the search again with
// "emsg=SG_REL" (in every language; its refresh to /httpservice/retry/enablejs is no sign, as
// result pages carry it too). Nothing found: "did not match any documents",
// "找不到和您查询的“…”相符的内容或信息", "找不到符合搜尋字詞「…」的文件".
constexpr std::array<std::string_view, 1> kGoogleWallPaths{"/sorry/"};
constexpr std::array<std::u16string_view, 2> kGoogleWallTexts{
    u"Oursystemshavedetectedunusualtrafficfromyourcomputernetwork",
    u"emsg=SG_REL",
};
constexpr std::array<std::u16string_view, 3> kGoogleNothingFound{
    u"didnotmatchanydocuments",
    u"鎵句笉鍒板拰鎮ㄦ煡璇㈢殑",      // 找不到和您查询的
    u"鎵句笉鍒扮\ue0c1鍚堟悳灏嬪瓧瑭",      // 找不到符合搜尋字詞
};
// Sogou's verification: a redirection to its /antispider/ page, whose text begins "用户您好，我们
// 的系统检测到您网络中存在异常访问请求". Nothing found: "抱歉，没有找到与“…”相关的网页".
constexpr std::array<std::string_view, 1> kSogouWallPaths{"/antispider"};
constexpr std::array<std::u16string_view, 1> kSogouWallTexts{
    u"鐢ㄦ埛鎮ㄥソ锛屾垜浠\ue102殑绯荤粺妫€娴嬪埌鎮ㄧ綉缁滀腑瀛樺湪寮傚父璁块棶璇锋眰",
};
constexpr std::array<std::u16string_view, 1> kSogouNothingFound{u"鎶辨瓑锛屾病鏈夋壘鍒颁笌"};

// Indexed by Role.
constexpr std::array<AnswerSigns, 7> kAnswerSigns{{
    {kBaiduWallHosts, {},               kBaiduWallTexts,  kBaiduNothingFound},   // Baidu
    {{},              kGoogleWallPaths, kGoogleWallTexts, kGoogleNothingFound},  // GoogleHk
    {{},              kGoogleWallPaths, kGoogleWallTexts, kGoogleNothingFound},  // GoogleCn
    {},                                                                          // YahooCn
    {{},              kSogouWallPaths,  kSogouWallTexts,  kSogouNothingFound},   // Sogou
    {},                                                                          // Soso
    {},                                                                          // WebmasterTools
}};
static_assert(kAnswerSigns.size() == kRoleHosts.size(), "signs for each role");
// clang-format on

// rowsOf hands out a run of neighbouring rows: each group's rows stand together, the groups in
// the order of kGroups, and none is empty.
constexpr bool groupsFollowKGroups() {
    std::size_t row = 0;
    for (const Group group : kGroups) {
        const std::size_t first = row;
        while (row < kQueryTable.size() && kQueryTable[row].group == group) {
            ++row;
        }
        if (row == first) {
            return false;
        }
    }
    return row == kQueryTable.size();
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
static_assert(handedOnAt(kQueryTable[kSnapshotCut.row - 1].group) <=
              handedOnAt(kSnapshotCut.group));

// Indexed by Label: the names stand in the enum's order.
constexpr auto kLabelNames = std::to_array<std::string_view>({
    "lb_res",
    "lg_res",
    "ly_res",
    "ls_res",
    "lso_res",
    "lbf_res",
    "lgf_res",
    "lyf_res",
    "lsf_res",
    "lsof_res",
    "lpr",
    "lbalexa",
    "bl_kz",
});
static_assert(kLabelNames.size() == kLabelCount, "one name for each label");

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

const std::u16string_view kNoPageRankMessage = u"该域名不存在,或者pr值为空";

const AnswerSigns& answerSigns(Role role) {
    return kAnswerSigns.at(static_cast<std::size_t>(role));
}

const std::array<QueryRow, kRowCount>& queryTable() {
    return kQueryTable;
}

const QueryRow& queryRow(int row) {
    if (row < 1 || row > kRowCount) {
        throw std::out_of_range("query table row " + std::to_string(row));
    }
    return kQueryTable[static_cast<std::size_t>(row - 1)];
}

std::span<const QueryRow> rowsOf(Group group) {
    const auto inGroup = [group](const QueryRow& row) { return row.group == group; };
    const auto first = std::find_if(kQueryTable.begin(), kQueryTable.end(), inGroup);
    const auto end = std::find_if_not(first, kQueryTable.end(), inGroup);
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

std::string_view labelName(Label label) {
    return kLabelNames.at(static_cast<std::size_t>(label));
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
