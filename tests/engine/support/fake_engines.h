// Local stand-ins for the seven endpoint roles: one server on 127.0.0.1 per role, answering
// every query row with its engine's page (engine_pages.h: GBK for Baidu, Sogou, Soso and the
// webmaster tools, UTF-8 for Google and Yahoo, with the blanks and line breaks of real markup
// around the numbers), or with the fault set for that row. The servers write their HTTP
// themselves, so that they can also break it as a faulty server or network would.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/query/query.h"
#include "engine/query/settings.h"
#include "engine/request/fetch.h"
#include "tests/engine/support/engine_pages.h"
#include "tests/engine/support/http_answers.h"
#include "tests/engine/support/local_server.h"

namespace test_support {

class FakeSearchEngines {
  public:
    // `bodyLimit`: the client's limit on a body, which the oversize faults go past.
    explicit FakeSearchEngines(std::size_t bodyLimit = engine::HttpLimits{}.maxBodyBytes);

    // Hosts pointing at the local servers (the two link pages are left as built in).
    const engine::Settings& settings() const { return settings_; }

    // Every request as a URL ("http://" + Host header + target, as it arrived), in arrival
    // order, over all servers.
    const RequestLog& log() const { return log_; }

    // The number text that row N's page carries for a domain is `tag` + "," + (100 + N), so
    // "7" gives "7,101" for row 1; Baidu's pages say "about" (U+7EA6) before it, within the
    // row's markers. The snapshot line of row 1's page reads
    // "<domain>/ <tag>K 2010-1-1". `wireDomain` is the domain as it arrives in the URL
    // (percent-encoded); a domain without a tag gets "0".
    void setTag(const std::string& wireDomain, const std::string& tag);

    // What the PageRank page shows between its markers in place of the number (UTF-8 text);
    // empty for the number.
    void setPageRankText(const std::string& utf8);

    // How row `row` (1..12) is answered from now on (http_answers.h); every row starts with
    // Fault::None.
    void setFault(int row, Fault fault);
    // Where row `row`'s Fault::Redirect sends the client (a whole URL).
    void setRedirect(int row, const std::string& location);
    // Answers row `row` from now on with the page `file` of the engine pages' folder, in UTF-8
    // (todaysPage) or in the GBK of the engines' earlier years, its placeholders filled as the
    // row's own page's are.
    void setPage(int row, const std::string& file, const std::string& charset = "utf-8");

    // From now on a connection stays open after each whole answer, as a server's keep-alive keeps
    // it, for the client's next request, until the client closes it or it has waited `idleLimit`
    // for one. A role's server serves one connection at a time. Without it every answer closes
    // its connection.
    void keepConnections(std::chrono::milliseconds idleLimit);

    // Drops the log and the tags, so that runs of a long test leave nothing behind here (the
    // faults and the PageRank text stay as set).
    void forgetEarlierRuns();

    // Stops the server of a role, so that its connections are refused; its port stays held, so
    // that no server of a test running beside this one can take it and get the role's requests.
    void stop(engine::Role role);

    // The connections the server of `role` has accepted so far.
    int connectionCount(engine::Role role) const { return servers_.at(role)->connectionCount(); }

    // Waits until every connection accepted so far has been answered and closed, at most
    // `limit`; true if so.
    bool waitUntilAnswered(std::chrono::milliseconds limit) const;

  private:
    void serve(engine::Role role, int socket);
    // Answers the request `head`; true when the connection stays open for the next one.
    bool answer(engine::Role role, int socket, const std::string& head, bool keepOpen);

    const std::size_t bodyLimit_;
    engine::Settings settings_;
    RequestLog log_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> tags_;
    std::string pageRankText_;
    std::array<Fault, engine::kRowCount> faults_{};
    std::array<std::string, engine::kRowCount> redirects_{};
    std::array<std::optional<EnginePage>, engine::kRowCount> pages_{};
    std::optional<std::chrono::milliseconds> keepIdleLimit_;
    std::map<engine::Role, std::unique_ptr<RawSocketServer>> servers_;
    std::map<engine::Role, std::unique_ptr<RefusingPort>> refusing_;
};

// Percent-decoding of a URL piece.
std::string percentDecode(const std::string& text);

}  // namespace test_support
