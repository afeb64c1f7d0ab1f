#include "tests/engine/support/fake_engines.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <thread>

#include "tests/engine/support/engine_pages.h"
#include "tests/engine/support/query_routing.h"

namespace test_support {

namespace {

using engine::Role;

// The seed of a fault's random bytes (FNV-1a over the row and the domain): other bytes for each
// row and domain, the same bytes in every run of a test.
unsigned randomSeed(int row, std::string_view wireDomain) {
    std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(row);
    for (const char c : wireDomain) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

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

FakeSearchEngines::FakeSearchEngines(std::size_t bodyLimit)
    : bodyLimit_(bodyLimit), settings_(engine::builtInSettings()) {
    for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
        const Role role = endpoint.role;
        auto server =
            std::make_unique<RawSocketServer>([this, role](int socket) { serve(role, socket); });
        settings_.*endpoint.host = server->host();
        servers_.emplace(role, std::move(server));
    }
}

void FakeSearchEngines::serve(Role role, int socket) {
    std::optional<std::chrono::milliseconds> idleLimit;
    {
        const std::lock_guard lock(mutex_);
        idleLimit = keepIdleLimit_;
    }
    for (std::string head = readRequestHead(socket);
         !head.empty() && answer(role, socket, head, idleLimit.has_value());
         head = readRequestHead(socket, *idleLimit)) {
    }
}

bool FakeSearchEngines::answer(Role role, int socket, const std::string& head, bool keepOpen) {
    const std::string target = requestTarget(head);
    log_.add("http://" + requestHost(head) + target);
    // Only the rows of this server's role are answered.
    const int row = rowOfTarget(target);
    if (row == 0 || engine::queryRow(row).role != role) {
        writeStatus(socket, "404 Not Found");
        return false;
    }
    const std::string wireDomain = target.substr(engine::queryRow(row).prefix.size());
    EnginePage page = enginePage(row);
    std::string value;
    std::string tagText;
    Fault fault;
    std::string location;
    {
        const std::lock_guard lock(mutex_);
        const auto tag = tags_.find(wireDomain);
        tagText = tag == tags_.end() ? "0" : tag->second;
        value = row == 11 && !pageRankText_.empty() ? pageRankText_
                                                    : tagText + "," + std::to_string(100 + row);
        fault = faults_[static_cast<std::size_t>(row - 1)];
        location = redirects_[static_cast<std::size_t>(row - 1)];
        if (const auto& own = pages_[static_cast<std::size_t>(row - 1)]) {
            page = *own;
        }
    }
    if (fault == Fault::EmptyValue) {
        value.clear();
    }
    std::string body = page.body(value, percentDecode(wireDomain), tagText);
    switch (fault) {
        case Fault::NoMarkers:
        case Fault::NotFoundPage:
            body = "<html><head><title>Error</title></head><body>Not here</body></html>";
            break;
        case Fault::CutAfterValue:
            body = body.substr(0, body.find(value) + value.size());
            break;
        case Fault::EmptyBody:
            body.clear();
            break;
        default:
            break;
    }
    const Answer answer{"text/html; charset=" + page.charset, std::move(body), bodyLimit_,
                        randomSeed(row, wireDomain),          location,        keepOpen};
    return writeAnswer(socket, answer, fault);
}

void FakeSearchEngines::keepConnections(std::chrono::milliseconds idleLimit) {
    const std::lock_guard lock(mutex_);
    keepIdleLimit_ = idleLimit;
}

void FakeSearchEngines::setTag(const std::string& wireDomain, const std::string& tag) {
    const std::lock_guard lock(mutex_);
    tags_[wireDomain] = tag;
}

void FakeSearchEngines::setPageRankText(const std::string& utf8) {
    const std::lock_guard lock(mutex_);
    pageRankText_ = utf8;
}

void FakeSearchEngines::setFault(int row, Fault fault) {
    const std::lock_guard lock(mutex_);
    faults_.at(static_cast<std::size_t>(row - 1)) = fault;
}

void FakeSearchEngines::setRedirect(int row, const std::string& location) {
    const std::lock_guard lock(mutex_);
    redirects_.at(static_cast<std::size_t>(row - 1)) = location;
}

void FakeSearchEngines::setPage(int row, const std::string& file, const std::string& charset) {
    EnginePage page = todaysPage(file);
    page.charset = charset;
    const std::lock_guard lock(mutex_);
    pages_.at(static_cast<std::size_t>(row - 1)) = std::move(page);
}

void FakeSearchEngines::forgetEarlierRuns() {
    const std::lock_guard lock(mutex_);
    log_.clear();
    tags_.clear();
}

void FakeSearchEngines::stop(Role role) {
    auto& server = servers_.at(role);
    if (!server)
        return;
    const int port = server->port();
    server.reset();
    refusing_[role] = std::make_unique<RefusingPort>(port);
}

bool FakeSearchEngines::waitUntilAnswered(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto answered = [this] {
        for (const auto& [role, server] : servers_) {
            if (server && server->closedCount() < server->connectionCount()) {
                return false;
            }
        }
        return true;
    };
    while (!answered()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace test_support
