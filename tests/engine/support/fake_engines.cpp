#include "tests/engine/support/fake_engines.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "tests/engine/support/engine_pages.h"
#include "tests/engine/support/query_routing.h"

namespace test_support {

namespace {

using engine::Role;

constexpr std::array<Role, 7> kRoles{Role::Baidu,         Role::GoogleHk, Role::GoogleCn,
                                     Role::YahooCn,       Role::Sogou,    Role::Soso,
                                     Role::WebmasterTools};

}  // namespace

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
                response.set_content(page(row->number, domain),
                                     "text/html; charset=" + enginePage(row->number).charset);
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
    return enginePage(row).body(value, percentDecode(wireDomain), tagText);
}

}  // namespace test_support
