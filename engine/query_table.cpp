// The query table: for every query its endpoint role, URL prefix, markers, result label and the
// group its result is handed on with.
// The markers match page text as getdata makes it: code page 936 decoding, blanks removed, so
// the UTF-8 pages of Google and Yahoo are matched through their code page 936 readings.
#include <algorithm>
#include <stdexcept>

#include "engine/query_table.h"
#include "engine/url_encoding.h"

namespace engine {

namespace {

// Row 11 reads "<stong>", as the PageRank lookup writes it; row 12 has "<strong>".
// clang-format off
constexpr std::array<QueryRow, kRowCount> kQueryTable{{
    {Role::Baidu,          "/s?wd=site%3A",              u"相关网页",     u"篇",         Label::lb_res,   Group::IndexedPages},
    {Role::GoogleHk,       "/search?hl=zh-CN&q=site%3A", u"绾?<b>",       u"</b>鏉",     Label::lg_res,   Group::IndexedPages},
    {Role::YahooCn,        "/search?bwm=p&p=",           u"鍏?<strong>",  u"</strong>",  Label::ly_res,   Group::IndexedPages},
    {Role::Sogou,          "/web?query=",                u"resultbarnum:", u"-->个",     Label::ls_res,   Group::IndexedPages},
    {Role::Soso,           "/q?w=site%3A",               u"约",           u"项",         Label::lso_res,  Group::IndexedPages},
    {Role::Baidu,          "/s?wd=domain%3A",            u"相关网页",     u"篇",         Label::lbf_res,  Group::Backlinks},
    {Role::GoogleCn,       "/search?hl=zh-CN&q=link%3A", u"绾?<b>",       u"</b>鏉",     Label::lgf_res,  Group::Backlinks},
    {Role::YahooCn,        "/search?bwm=i&p=",           u"鍏?<strong>",  u"</strong>",  Label::lyf_res,  Group::Backlinks},
    {Role::Sogou,          "/web?query=domain%3A",       u"resultbarnum:", u"-->个",     Label::lsf_res,  Group::Backlinks},
    {Role::Soso,           "/q?w=link%3A",               u"约",           u"项",         Label::lsof_res, Group::Backlinks},
    {Role::WebmasterTools, "/tools/pr.php?site=",        u"站点的pr值是:<fontcolor=red><stong>", u"</stong></font>", Label::lpr,     Group::Ranks},
    {Role::WebmasterTools, "/tools/alexa.php?url=",      u"<fontcolor=red><strong>",             u"</strong></font>", Label::lbalexa, Group::Ranks},
}};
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
