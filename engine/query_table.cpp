// The query table: for every query its endpoint role, URL prefix, markers and result label.
// The markers match page text as getdata makes it: code page 936 decoding, blanks removed, so
// the UTF-8 pages of Google and Yahoo are matched through their code page 936 readings.
#include <stdexcept>

#include "engine/query.h"
#include "engine/url_encoding.h"

namespace engine {

namespace {

// Row 11 reads "<stong>", as the PageRank lookup writes it; row 12 has "<strong>".
constexpr std::array<QueryRow, kRowCount> kQueryTable{{
    {1, Role::Baidu, "/s?wd=site%3A", u"相关网页", u"篇", Label::lb_res},
    {2, Role::GoogleHk, "/search?hl=zh-CN&q=site%3A", u"绾?<b>", u"</b>鏉", Label::lg_res},
    {3, Role::YahooCn, "/search?bwm=p&p=", u"鍏?<strong>", u"</strong>", Label::ly_res},
    {4, Role::Sogou, "/web?query=", u"resultbarnum:", u"-->个", Label::ls_res},
    {5, Role::Soso, "/q?w=site%3A", u"约", u"项", Label::lso_res},
    {6, Role::Baidu, "/s?wd=domain%3A", u"相关网页", u"篇", Label::lbf_res},
    {7, Role::GoogleCn, "/search?hl=zh-CN&q=link%3A", u"绾?<b>", u"</b>鏉", Label::lgf_res},
    {8, Role::YahooCn, "/search?bwm=i&p=", u"鍏?<strong>", u"</strong>", Label::lyf_res},
    {9, Role::Sogou, "/web?query=domain%3A", u"resultbarnum:", u"-->个", Label::lsf_res},
    {10, Role::Soso, "/q?w=link%3A", u"约", u"项", Label::lsof_res},
    {11, Role::WebmasterTools, "/tools/pr.php?site=", u"站点的pr值是:<fontcolor=red><stong>",
     u"</stong></font>", Label::lpr},
    {12, Role::WebmasterTools, "/tools/alexa.php?url=", u"<fontcolor=red><strong>",
     u"</strong></font>", Label::lbalexa},
}};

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

const std::u16string_view kSnapshotEnd = u"</font>";
const std::u16string_view kNoPageRankMessage = u"该域名不存在,或者pr值为空";

const std::array<QueryRow, kRowCount>& queryTable() {
    return kQueryTable;
}

std::string_view labelName(Label label) {
    return kLabelNames.at(static_cast<std::size_t>(label));
}

const std::string& hostOf(Role role, const Settings& settings) {
    return settings.*kRoleHosts.at(static_cast<std::size_t>(role)).host;
}

std::string queryUrl(int row, std::u16string_view domain, const Settings& settings) {
    if (row < 1 || row > kRowCount) {
        throw std::out_of_range("query table row " + std::to_string(row));
    }
    const QueryRow& query = kQueryTable[static_cast<std::size_t>(row - 1)];
    return "http://" + hostOf(query.role, settings) + std::string(query.prefix) +
           encodeQueryData(domain);
}

}  // namespace engine
