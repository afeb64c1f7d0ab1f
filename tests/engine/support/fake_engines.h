// Local stand-ins for the seven endpoint roles: one HTTP server on 127.0.0.1 per role, answering
// every query row with its engine's page (engine_pages.h: GBK for Baidu, Sogou, Soso and the
// webmaster tools, UTF-8 for Google and Yahoo, with the blanks and line breaks of real markup
// around the numbers).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/query.h"
#include "engine/settings.h"
#include "tests/engine/support/local_server.h"

namespace test_support {

class FakeSearchEngines {
  public:
    FakeSearchEngines();

    // Hosts pointing at the local servers (the two link pages are left as built in).
    const engine::Settings& settings() const { return settings_; }

    // Every request as a URL ("http://" + Host header + target, as it arrived), in arrival
    // order, over all servers.
    const RequestLog& log() const { return log_; }

    // The number text that row N's page carries for a domain is `tag` + "," + (100 + N), so
    // "7" gives "7,101" for row 1. The snapshot line of row 1's page reads
    // "<domain>/ <tag>K 2010-1-1". `wireDomain` is the domain as it arrives in the URL
    // (percent-encoded); a domain without a tag gets "0".
    void setTag(const std::string& wireDomain, const std::string& tag);

    // What the PageRank page shows between its markers in place of the number (UTF-8 text).
    void setPageRankText(const std::string& utf8);

    // Stops the server of a role, so that its connections are refused.
    void stop(engine::Role role);

  private:
    std::string page(int row, const std::string& wireDomain);

    engine::Settings settings_;
    RequestLog log_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> tags_;
    std::string pageRankText_;
    std::map<engine::Role, std::unique_ptr<LocalHttpServer>> servers_;
};

// Percent-decoding of a URL piece.
std::string percentDecode(const std::string& text);

}  // namespace test_support
