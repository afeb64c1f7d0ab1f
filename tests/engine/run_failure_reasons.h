// The case table of run_failure_reasons_test.cpp, shared with the cases that need a server of
// their own kind beside the stand-in engines (run_failure_reasons_tls_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/failure_kinds.h"
#include "engine/query.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"

namespace run_failure_reasons {

// What one case's faulty servers need beside the stand-in engines, alive for the run.
struct Surroundings {
    std::optional<test_support::RefusingPort> refusing;
    std::optional<test_support::UnansweredPort> unanswered;
    std::shared_ptr<void> server;     // a server of the case's own
    std::function<void()> afterRun;   // the case's own checks of that server, once the run is over
};

struct ReasonCase {
    const char* name;
    int row;  // the row the fault is on
    // Sets the fault; may point the row's engine at another host through the settings, which
    // then affects every row of that engine.
    std::function<void(test_support::FakeSearchEngines&, engine::Settings&, Surroundings&)> fault;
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
