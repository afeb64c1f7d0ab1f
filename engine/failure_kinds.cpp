// The texts of the failure kinds and of the engines' names: what the user reads in the tooltip
// and the accessible description of a result label that a run left empty.
#include "engine/failure_kinds.h"

#include <array>

namespace engine {

namespace {

struct KindText {
    FailureKind kind;
    std::u16string_view text;
};

struct RoleName {
    Role role;
    std::u16string_view name;
};

// True when entry i of `table` has the key of the enumerator with value i: a table looked up by
// position names every key at its place.
template <typename Entry, std::size_t N, typename Key>
constexpr bool keyedInEnumOrder(const std::array<Entry, N>& table, Key Entry::*key) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(table[i].*key) != i) {
            return false;
        }
    }
    return true;
}

// clang-format off
constexpr std::array<KindText, 25> kFailureTexts{{
    {FailureKind::HostNotFound,          u"找不到服务器（域名无法解析）"},
    {FailureKind::ConnectionRefused,     u"服务器拒绝连接"},
    {FailureKind::ConnectionBroken,      u"连接中断，页面没有完整收到"},
    {FailureKind::ConnectTimeout,        u"连接超时，服务器没有应答"},
    {FailureKind::ExchangeTimeout,       u"页面接收超时"},
    {FailureKind::PageTooLarge,          u"页面过大，已停止接收"},
    {FailureKind::RedirectNotAllowed,    u"页面跳转到不允许的地址"},
    {FailureKind::RedirectLoop,          u"页面跳转次数过多（循环跳转）"},
    {FailureKind::CertificateNotTrusted, u"服务器证书不受信任"},
    {FailureKind::ProxyUnreachable,      u"无法连接代理服务器"},
    {FailureKind::ProxyRefused,          u"代理服务器拒绝或中断了请求"},
    {FailureKind::ProxySignInFailed,     u"代理服务器要求登录，无法自动登录"},
    {FailureKind::ProxyLookupFailed,     u"代理自动配置脚本无法获取或运行"},
    {FailureKind::ProxySettingInvalid,   u"代理服务器设置无法识别"},
    {FailureKind::HeadersTooLarge,       u"服务器应答的头部过大，已停止接收"},
    {FailureKind::FetchFailed,           u"页面获取失败"},
    {FailureKind::EmptyPage,             u"返回的页面是空的"},
    {FailureKind::NoStartMarker,         u"页面中没有结果的起始标记"},
    {FailureKind::NoEndMarker,           u"页面中有起始标记，其后没有结束标记"},
    {FailureKind::NothingBetweenMarkers, u"页面中两个标记之间没有内容"},
    {FailureKind::CountUnreadable,       u"页面中的结果数无法读取"},
    {FailureKind::VerificationAsked,     u"要求先通过人机验证，没有给出结果"},
    {FailureKind::ServiceMoved,          u"该服务已转到其他网站"},
    {FailureKind::NothingFound,          u"回答没有找到相关网页"},
    {FailureKind::NoPageRank,            u"查询结果为该域名不存在或没有PR值，显示为0"},
}};

constexpr std::array<RoleName, 7> kRoleNames{{
    {Role::Baidu,          u"百度"},
    {Role::GoogleHk,       u"谷歌香港"},
    {Role::GoogleCn,       u"谷歌中国"},
    {Role::YahooCn,        u"雅虎中国"},
    {Role::Sogou,          u"搜狗"},
    {Role::Soso,           u"搜搜"},
    {Role::WebmasterTools, u"站长工具"},  // the PageRank and Alexa lookups
}};
// clang-format on

static_assert(kRoleNames.size() == kRoleHosts.size(), "one name for each role");
static_assert(keyedInEnumOrder(kRoleNames, &RoleName::role), "kRoleNames is in enum order");

constexpr bool everyKindInItsPlace() {
    for (std::size_t i = 0; i < kFailureTexts.size(); ++i) {
        if (static_cast<std::size_t>(kFailureTexts[i].kind) != i) {
            return false;
        }
    }
    return static_cast<std::size_t>(FailureKind::NoPageRank) + 1 == kFailureTexts.size();
}
static_assert(everyKindInItsPlace(), "kFailureTexts lists every kind once, in enum order");

// The detail is the transfer library's ASCII words and a host name that goes out as ASCII; any
// other byte is shown as U+FFFD rather than guessed at.
std::u16string widenAscii(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        wide.push_back(byte < 0x80 ? char16_t{byte} : u'\uFFFD');
    }
    return wide;
}

}  // namespace

std::u16string_view failureText(FailureKind kind) {
    return kFailureTexts.at(static_cast<std::size_t>(kind)).text;
}

std::u16string_view roleName(Role role) {
    return kRoleNames.at(static_cast<std::size_t>(role)).name;
}

std::u16string describe(const FailureReason& reason) {
    std::u16string text(roleName(reason.role));
    text += u'：';
    text += failureText(reason.kind);
    std::u16string detail;
    const auto add = [&](const std::u16string& piece) {
        if (piece.empty()) {
            return;
        }
        if (!detail.empty()) {
            detail += u'，';
        }
        detail += piece;
    };
    add(widenAscii(reason.host));
    if (reason.httpStatus != 0 && reason.httpStatus != 200) {
        add(u"HTTP " + widenAscii(std::to_string(reason.httpStatus)));
    }
    add(widenAscii(reason.detail));
    if (!reason.excerpt.empty()) {
        add(u"“" + reason.excerpt + u"”");
    }
    if (!detail.empty()) {
        text += u'（' + detail + u'）';
    }
    return text;
}

}  // namespace engine
