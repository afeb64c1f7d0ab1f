// The texts of the failure kinds and of the engines' names: what the user reads in the tooltip
// and the accessible description of a result label that a run left empty.
#include "engine/query/failure_kinds.h"

#include <array>

namespace engine {

namespace {

template <typename Kind>
struct KindText {
    Kind kind;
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
constexpr std::array<KindText<FetchFailure>, kFetchFailureCount> kFetchFailureTexts{{
    {FetchFailure::HostNotFound,          u"找不到服务器（域名无法解析）"},
    {FetchFailure::ConnectionRefused,     u"服务器拒绝连接"},
    {FetchFailure::ConnectionBroken,      u"连接中断，页面没有完整收到"},
    {FetchFailure::ConnectTimeout,        u"连接超时，服务器没有应答"},
    {FetchFailure::ExchangeTimeout,       u"页面接收超时"},
    {FetchFailure::PageTooLarge,          u"页面过大，已停止接收"},
    {FetchFailure::RedirectNotAllowed,    u"页面跳转到不允许的地址"},
    {FetchFailure::RedirectLoop,          u"页面跳转次数过多（循环跳转）"},
    {FetchFailure::CertificateNotTrusted, u"服务器证书不受信任"},
    {FetchFailure::ProxyUnreachable,      u"无法连接代理服务器"},
    {FetchFailure::ProxyRefused,          u"代理服务器拒绝或中断了请求"},
    {FetchFailure::ProxySignInFailed,     u"代理服务器要求登录，无法自动登录"},
    {FetchFailure::ProxyLookupFailed,     u"代理自动配置脚本无法获取或运行"},
    {FetchFailure::ProxySettingInvalid,   u"代理服务器设置无法识别"},
    {FetchFailure::HeadersTooLarge,       u"服务器应答的头部过大，已停止接收"},
    {FetchFailure::FetchFailed,           u"页面获取失败"},
}};

constexpr std::array<KindText<PageFailure>, kPageFailureCount> kPageFailureTexts{{
    {PageFailure::EmptyPage,             u"返回的页面是空的"},
    {PageFailure::NoStartMarker,         u"页面中没有结果的起始标记"},
    {PageFailure::NoEndMarker,           u"页面中有起始标记，其后没有结束标记"},
    {PageFailure::NothingBetweenMarkers, u"页面中两个标记之间没有内容"},
    {PageFailure::CountUnreadable,       u"页面中的结果数无法读取"},
    {PageFailure::VerificationAsked,     u"要求先通过人机验证，没有给出结果"},
    {PageFailure::ServiceMoved,          u"该服务已转到其他网站"},
    {PageFailure::NothingFound,          u"回答没有找到相关网页"},
    {PageFailure::NoPageRank,            u"查询结果为该域名不存在或没有PR值，显示为0"},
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

static_assert(keyedInEnumOrder(kFetchFailureTexts, &KindText<FetchFailure>::kind),
              "kFetchFailureTexts lists every kind once, in enum order");
static_assert(keyedInEnumOrder(kPageFailureTexts, &KindText<PageFailure>::kind),
              "kPageFailureTexts lists every kind once, in enum order");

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
    if (const FetchFailure* fetch = kind.fetch()) {
        return kFetchFailureTexts.at(static_cast<std::size_t>(*fetch)).text;
    }
    return kPageFailureTexts.at(static_cast<std::size_t>(*kind.page())).text;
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
