// The case table of run_failure_reasons_test.cpp, shared with the cases that need a server of
// their own kind beside the stand-in engines (run_failure_reasons_tls_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "engine/query/failure_kinds.h"
#include "engine/query/query.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"

namespace engine {
// Readable in a failed expectation.
inline void PrintTo(const FailureKind& kind, std::ostream* os) {
    if (const FetchFailure* fetch = kind.fetch()) {
        *os << "fetch failure " << static_cast<int>(*fetch);
    } else {
        *os << "page failure " << static_cast<int>(*kind.page());
    }
}
inline void PrintTo(const FailureReason& reason, std::ostream* os) {
    *os << "{kind ";
    PrintTo(reason.kind, os);
    *os << ", role " << static_cast<int>(reason.role) << ", host " << reason.host << ", HTTP "
        << reason.httpStatus << ", \"" << reason.detail << "\"}";
}
}  // namespace engine

namespace run_failure_reasons {

inline constexpr std::size_t kBodyLimit = 64 * 1024;
// Short bounds, so that the timeouts come within the test.
inline const engine::HttpLimits kLimits{std::chrono::milliseconds(400),
                                        std::chrono::milliseconds(1500), kBodyLimit};

// What one case's faulty servers need beside the stand-in engines, alive for the run.
struct Surroundings {
    std::optional<test_support::RefusingPort> refusing;
    std::optional<test_support::UnansweredPort> unanswered;
    std::shared_ptr<void> server;    // a server of the case's own
    std::function<void()> afterRun;  // the case's own checks of that server, once the run is over
};

// Points the role's engine at another host, for every row of that engine.
inline void setHost(engine::Settings& settings, engine::Role role, const std::string& host) {
    for (const engine::RoleHost& endpoint : engine::kRoleHosts) {
        if (endpoint.role == role) {
            settings.*endpoint.host = host;
        }
    }
}

// What a run showed on each label.
struct Shown {
    std::u16string text;
    std::optional<engine::FailureReason> reason;
};

// One run for "example.com" with the fetch bounded by kLimits.
inline std::map<engine::Result, Shown> run(const engine::Settings& settings) {
    std::map<engine::Result, Shown> shown;
    engine::ResultSink sink([&](std::span<const engine::ResultValue> group) {
        for (const engine::ResultValue& value : group) {
            shown[value.result] = {value.text, value.reason};
        }
    });
    engine::runQuery(u"example.com", settings, sink,
                     [](const std::string& url, std::stop_token stop) {
                         return engine::fetchPage(url, {.limits = kLimits}, std::move(stop));
                     });
    return shown;
}

// Sets one case's fault; may point the row's engine at another host through the settings, which
// then affects every row of that engine.
using Setup =
    std::function<void(test_support::FakeSearchEngines&, engine::Settings&, Surroundings&)>;

// A run for "example.com" against fresh stand-in engines, whose pages give tag "7", after
// `setup` has set the case's fault; `settings` are the stand-ins' as the setup left them.
inline std::map<engine::Result, Shown> runAgainst(const Setup& setup, engine::Settings& settings,
                                                  Surroundings& around) {
    test_support::FakeSearchEngines engines(kBodyLimit);
    engines.setTag("example.com", "7");
    settings = engines.settings();
    setup(engines, settings, around);
    return run(settings);
}

struct ReasonCase {
    const char* name;
    int row;  // the row the fault is on
    Setup fault;
    engine::FailureKind kind;
    int httpStatus;    // of the page that came; 0 when none came
    bool wholeEngine;  // the fault is on the engine's host, so all its rows share it
    friend void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }
};

inline auto redirect(int row,
                     std::function<std::string(const engine::Settings&, Surroundings&)> to) {
    return [row, to](test_support::FakeSearchEngines& engines, engine::Settings& settings,
                     Surroundings& around) {
        engines.setFault(row, test_support::Fault::Redirect);
        engines.setRedirect(row, to(settings, around));
    };
}

class RunFailureReasons : public testing::TestWithParam<ReasonCase> {};

}  // namespace run_failure_reasons
