// A search site on 127.0.0.1 for the window tests. One HTTP server stands in for every endpoint
// role: it answers each row of the query table with a page, in code page 936, that holds the
// row's markers around the value the test wants that row's label to show, or, for a row broken
// so, answers as today's engines do (in UTF-8, with the pages of tests/data/engine_pages). One
// row can be held back until the test lets it go. It also serves as an HTTP proxy would, taking whole URLs as
// request targets, so a program built for the real hosts can be pointed at it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/query/query.h"
#include "engine/query/settings.h"
#include "tests/engine/support/local_server.h"

namespace window_test {

// Values for a fixture site, one per result label, all different; the snapshot line is longer
// than its label's box.
std::map<engine::Result, std::u16string> distinctResultValues();

class FixtureSite {
  public:
    // `values`: what each result label is to show after a run; labels left out get pages
    // without their markers.
    explicit FixtureSite(std::map<engine::Result, std::u16string> values);
    ~FixtureSite();
    FixtureSite(const FixtureSite&) = delete;
    FixtureSite& operator=(const FixtureSite&) = delete;

    // Settings with every host pointing at this site.
    engine::Settings settings() const;

    // How the first request for a row can go wrong, or be answered as today's engines answer.
    enum class Breakage {
        RedirectLoop,  // redirected to a page that redirects to itself, without end
        NoMarkers,     // a page without the row's markers
        Wall,          // redirected to its engine's verification page on the engine's own host
        NothingFound,  // its engine's "nothing found" page (tests/data/engine_pages, UTF-8)
        TodaysForm,    // its engine's page of today's form, holding the row's value
    };
    // The next request for `row` (1..12) goes wrong as `how` says; later ones are answered.
    // Wall, NothingFound and TodaysForm are for the rows of Baidu, Google and Sogou only
    // (std::invalid_argument otherwise).
    void breakNextRequest(int row, Breakage how);

    // Requests for `row` (1..12) wait until release(), at most 20 seconds.
    void holdRow(int row);
    // True once a request for the held row has arrived; waits at most `limit`.
    bool waitUntilHeld(std::chrono::milliseconds limit);
    void release();

    // The request targets received so far, in order of arrival.
    std::vector<std::string> targets() const { return log_.entries(); }

  private:
    void answer(const std::string& target, httplib::Response& response);
    std::string pageFor(const std::string& target, bool withMarkers);
    std::string todaysPageFor(const std::string& target, Breakage how);
    void waitIfHeld(int row);

    std::map<engine::Result, std::u16string> values_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Breakage> breakages_;
    int heldRow_ = 0;
    bool heldArrived_ = false;
    bool released_ = false;
    test_support::RequestLog log_;
    test_support::LocalHttpServer server_;
};

}  // namespace window_test
