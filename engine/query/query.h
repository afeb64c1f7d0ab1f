// The query run: twelve fetches, thirteen cuts, three groups of results, as the query table
// describes them.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/query/failure_kinds.h"
#include "engine/query/query_table.h"
#include "engine/query/settings.h"
#include "engine/request/fetch.h"

namespace engine {

// One result of a run: the label's text, and why it is empty (or, for the PageRank, why it is
// "0"); no reason when the value was found.
struct ResultValue {
    Result result;
    std::u16string text;
    std::optional<FailureReason> reason = std::nullopt;
};

// Fetches one URL, as fetchPage does: the page text with its HTTP status, or a FetchError that
// says what went wrong; gives up with an exception once `stop` is requested. Made from either a
// function that gives a FetchedPage or one that gives the page text alone (its status then counts
// as unknown), or made afresh for each run (perRun). An empty one throws std::bad_function_call
// when called.
class FetchFunction {
  public:
    // Makes the fetch of one run from the URLs the run will fetch, in the order it fetches them,
    // before the run's first fetch: so that a fetch can prepare for all of them at once (as
    // asking the system for their proxies ahead). What it prepares is for that run alone.
    using RunStart = std::function<FetchFunction(const std::vector<std::string>& urls)>;

    FetchFunction() = default;

    // A fetch made by `start` for each run; a fetch outside a run is a run of its one URL.
    static FetchFunction perRun(RunStart start) {
        FetchFunction fetch;
        fetch.start_ = std::move(start);
        fetch.fetch_ = [start = fetch.start_](const std::string& url, std::stop_token stop) {
            return start({url})(url, std::move(stop));
        };
        return fetch;
    }

    // The fetch for a run of `urls`: the one perRun's function makes, else this one itself.
    FetchFunction forRun(const std::vector<std::string>& urls) const {
        return start_ ? start_(urls) : *this;
    }

    template <typename Fetch>
    requires std::is_invocable_r_v<FetchedPage, Fetch&, const std::string&, std::stop_token>
    FetchFunction(Fetch fetch) : fetch_(std::move(fetch)) {}

    template <typename Fetch>
    requires(!std::is_invocable_r_v<FetchedPage, Fetch&, const std::string&, std::stop_token> &&
             std::is_invocable_r_v<std::u16string, Fetch&, const std::string&, std::stop_token>)
        FetchFunction(Fetch fetch)
        : fetch_([fetch = std::move(fetch)](const std::string& url, std::stop_token stop) mutable {
              return FetchedPage{fetch(url, std::move(stop)), 0, {}};
          }) {}

    FetchedPage operator()(const std::string& url, std::stop_token stop) const {
        return fetch_(url, std::move(stop));
    }
    explicit operator bool() const { return static_cast<bool>(fetch_); }

  private:
    std::function<FetchedPage(const std::string& url, std::stop_token stop)> fetch_;
    RunStart start_;
};

// A fetch of its own for each run: fetchPage on the routes `proxies` names (none: libcurl's
// reading of the proxy variables), on connections kept for that run alone (RunConnections) and
// closed as the run ends or is abandoned. runQuery's fetch unless it is given another.
FetchFunction fetchKeptForRun(ProxyLookup proxies = {});

// What a run tells as it goes, on the run's thread. Whatever an observer throws ends the run,
// as whatever else a bug throws does (see runQuery).
class RunObserver {
  public:
    // Row `row` (1..12) of the query table is about to be fetched.
    virtual void rowFetching(int row) = 0;
    // A group of results, as soon as its last row is done, in the order of kGroups: the labels of
    // its rows in fetch order, then the snapshot line's label in the group kSnapshotCut names.
    virtual void groupDone(std::span<const ResultValue> group) = 0;

  protected:
    ~RunObserver() = default;
};

// An observer of the results alone: each group goes to a function, the rows go unnoted. One made
// without a function throws std::bad_function_call when a group comes.
class ResultSink final : public RunObserver {
  public:
    ResultSink() = default;
    // Any function of a group, so that a lambda is a sink.
    template <std::invocable<std::span<const ResultValue>> Take>
    ResultSink(Take take) : take_(std::move(take)) {}

    void rowFetching(int) override {}
    void groupDone(std::span<const ResultValue> group) override { take_(group); }

  private:
    std::function<void(std::span<const ResultValue> group)> take_;
};

// One whole query run for `domain`. A fetch that fails with a FetchError leaves only its row's
// values empty and the run goes on; each empty value is handed on with the reason for it. Whatever
// else the fetch throws, and whatever the observer throws, ends the run: no further fetch is made
// and no further group handed on, and runQuery passes the exception on as it was thrown. A stop
// requested on `stop` abandons the run: the fetch under way is handed the stop, and no further
// fetch is made, no further row told and no further group handed on. std::invalid_argument, before
// any fetch, for an empty fetch.
void runQuery(std::u16string_view domain, const Settings& settings, RunObserver& observer,
              const FetchFunction& fetch = fetchKeptForRun(), std::stop_token stop = {});

}  // namespace engine
