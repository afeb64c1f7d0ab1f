#include "tests/engine/support/fake_engines.h"

#include <unicode/ucnv.h>

#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "tests/engine/support/query_routing.h"

namespace test_support {

namespace {

using engine::Role;

constexpr std::array<Role, 7> kRoles{Role::Baidu,         Role::GoogleHk, Role::GoogleCn,
                                     Role::YahooCn,       Role::Sogou,    Role::Soso,
                                     Role::WebmasterTools};

bool sendsGbk(Role role) {
    return role != Role::GoogleHk && role != Role::GoogleCn && role != Role::YahooCn;
}

// The pages, in UTF-8; `{v}` is the number text, `{d}` the domain, `{t}` the tag.
std::string_view layoutOf(int row) {
    switch (row) {
        case 1:
        case 6:
            return "<html>\r\n<head>\r\n<meta http-equiv=\"content-type\" "
                   "content=\"text/html;charset=gb2312\">\r\n<title>百度搜索_{d}</title>\r\n"
                   "</head>\r\n<body>\r\n<div id=\"wrapper\">\r\n"
                   "\t<p class=\"site_tip\">找到\u76F8\u5173\u7F51\u9875\u7EA6 {v} \u7BC7，用时 "
                   "0.001 秒</p>\r\n"
                   "\t<table class=\"result\"><tr><td class=f>\r\n"
                   "\t\t<a href=\"http://{d}/\" target=\"_blank\"><font size=\"3\">{d} "
                   "首\u9875</font></a>"
                   "<br>\r\n\t\t<font size=-1>欢迎访问 {d}<br>\r\n"
                   "\t\t<font color=#008000>{d}/ {t}K 2010-1-1 </font> - <a href=\"#\">百度快照</a>"
                   "</font>\r\n\t</td></tr></table>\r\n</div>\r\n</body>\r\n</html>\r\n";
        case 2:
        case 7:
            return "<!doctype html>\n<html>\n<head><meta charset=\"UTF-8\"><title>{d} - Google "
                   "搜索</title></head>\n<body>\n<div id=\"resultStats\">获得\u7EA6 <b>{v}</b> "
                   "\u6761结果<nobr> （用时 <b>0.21</b> 秒）</nobr></div>\n<ol><li class=\"g\">"
                   "<h3 class=\"r\"><a href=\"http://{d}/\">{d}</a></h3></li></ol>\n"
                   "</body>\n</html>\n";
        case 3:
        case 8:
            return "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                   "charset=utf-8\">\n<title>雅虎\u7AD9长工具</title>\n</head>\n<body>\n"
                   "<div class=\"s_info\">\n  \u5171 <strong>{v}</strong> \u6761结果\n</div>\n"
                   "</body>\n</html>\n";
        case 4:
        case 9:
            return "<html>\r\n<head><title>{d} - 搜狗搜索</title></head>\r\n<body>\r\n"
                   "<div id=\"main\">\r\n  <p class=\"num-tips\">搜狗已\u4E3A您找到\u7EA6"
                   "<!--resultbarnum:{v}-->\u4E2A\u7F51\u9875</p>\r\n</div>\r\n</body>\r\n</"
                   "html>\r\n";
        case 5:
        case 10:
            return "<html>\r\n<head><title>搜搜_{d}</title></head>\r\n<body>\r\n"
                   "<div id=\"sInfo\">搜索到\u7EA6 {v} \u9879结果，用时 0.050 秒</div>\r\n"
                   "</body>\r\n</html>\r\n";
        case 11:
            return "<html>\r\n<head><title>PR查询</title></head>\r\n<body>\r\n<div "
                   "class=\"result\">\r\n  {d} \u7AD9\u70B9\u7684pr\u503C\u662F: <font "
                   "color=red><stong>{v}"
                   "</stong></font>\r\n</div>\r\n</body>\r\n</html>\r\n";
        default:
            return "<html>\r\n<head><title>Alexa排\u540D查询</title></head>\r\n<body>\r\n"
                   "<p>{d} \u7684Alexa排\u540D: <font color=red><strong>{v}</strong></font></p>\r\n"
                   "</body>\r\n</html>\r\n";
    }
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::string utf8ToGbk(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 2 + 16, '\0');
    const int32_t length =
        ucnv_convert("GBK", "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                     static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ucnv_convert: ") + u_errorName(status));
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string percentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

FakeSearchEngines::FakeSearchEngines() : settings_(engine::builtInSettings()) {
    for (const Role role : kRoles) {
        auto server = std::make_unique<LocalHttpServer>([this, role](httplib::Server& s) {
            s.Get(".*", [this, role](const httplib::Request& request, httplib::Response& response) {
                log_.add("http://" + request.get_header_value("Host") + request.target);
                // Only the rows of this server's role are answered.
                const engine::QueryRow* row = rowOfTarget(request.target);
                if (row == nullptr || row->role != role) {
                    response.status = 404;
                    return;
                }
                const std::string domain(request.target.substr(row->prefix.size()));
                const std::string body = page(row->number, domain);
                response.set_content(
                    sendsGbk(role) ? utf8ToGbk(body) : body,
                    sendsGbk(role) ? "text/html; charset=gb2312" : "text/html; charset=utf-8");
            });
        });
        settings_.*engine::hostField(role) = server->host();
        servers_.emplace(role, std::move(server));
    }
}

void FakeSearchEngines::setTag(const std::string& wireDomain, const std::string& tag) {
    const std::lock_guard lock(mutex_);
    tags_[wireDomain] = tag;
}

void FakeSearchEngines::setPageRankText(const std::string& utf8) {
    const std::lock_guard lock(mutex_);
    pageRankText_ = utf8;
}

void FakeSearchEngines::stop(Role role) {
    servers_.at(role).reset();
}

std::string FakeSearchEngines::page(int row, const std::string& wireDomain) {
    const std::lock_guard lock(mutex_);
    const auto tag = tags_.find(wireDomain);
    const std::string tagText = tag == tags_.end() ? "0" : tag->second;
    std::string value = tagText + "," + std::to_string(100 + row);
    if (row == 11 && !pageRankText_.empty()) {
        value = pageRankText_;
    }
    std::string text(layoutOf(row));
    replaceAll(text, "{v}", value);
    replaceAll(text, "{t}", tagText);
    replaceAll(text, "{d}", percentDecode(wireDomain));
    return text;
}

}  // namespace test_support
