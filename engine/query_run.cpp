// The query run: the twelve rows fetched one after another and cut, the PageRank rule, and the
// results handed on group by group, as the query table orders them. Every step stands alone:
// whatever one step throws leaves only that step's target as it was, and the run goes on;
// nothing is reported. Once its stop is requested, the run fetches and hands on nothing more.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/page_text.h"
#include "engine/query.h"

namespace engine {

namespace {

template <typename Step>
void attempt(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
        // The step's target keeps what it had; the run goes on with the next step.
    }
}

class QueryRun {
  public:
    QueryRun(std::u16string_view domain, const Settings& settings, const ResultSink& sink,
             const FetchFunction& fetch, std::stop_token stop)
        : domain_(domain),
          settings_(settings),
          sink_(sink),
          fetch_(fetch),
          stop_(std::move(stop)) {}

    void run() {
        for (const Group group : kGroups) {
            for (const QueryRow& row : rowsOf(group)) {
                fetchAndCut(row);
            }
            show(group);
        }
    }

  private:
    std::u16string& value(Label label) { return values_[static_cast<std::size_t>(label)]; }

    // The fetch and each cut are steps of their own: a failed fetch leaves the page empty, and
    // the cut of an empty page gives the empty text. The page is dropped as soon as the row is
    // done, so a run holds one page at a time.
    void fetchAndCut(const QueryRow& row) {
        if (stop_.stop_requested()) {
            return;
        }
        std::u16string page;
        attempt([&] { page = fetch_(queryUrl(row, domain_, settings_), stop_); });
        attempt([&] { value(row.label) = strCut(page, row.start, row.end); });
        if (&row == &queryRow(kSnapshotCut.row)) {
            attempt([&] {
                value(kSnapshotCut.label) = strCut(page, snapshotStart(domain_), kSnapshotCut.end);
            });
        }
        if (row.label == Label::lpr && value(Label::lpr) == kNoPageRankMessage) {
            value(Label::lpr) = std::u16string(1, u'0');  // the PageRank rule: shown as "0"
        }
    }

    // Hands on the group's values: its rows' labels in fetch order, then the snapshot line's
    // label if it belongs to the group.
    void show(Group group) {
        if (stop_.stop_requested()) {
            return;
        }
        attempt([&] {
            std::vector<LabelValue> values;
            for (const QueryRow& row : rowsOf(group)) {
                values.push_back(LabelValue{row.label, value(row.label)});
            }
            if (kSnapshotCut.group == group) {
                values.push_back(LabelValue{kSnapshotCut.label, value(kSnapshotCut.label)});
            }
            sink_(values);
        });
    }

    const std::u16string domain_;  // read once for the whole run
    const Settings& settings_;
    const ResultSink& sink_;
    const FetchFunction& fetch_;
    const std::stop_token stop_;
    std::array<std::u16string, kLabelCount> values_{};
};

}  // namespace

void runQuery(std::u16string_view domain, const Settings& settings, const ResultSink& sink,
              const FetchFunction& fetch, std::stop_token stop) {
    attempt([&] { QueryRun(domain, settings, sink, fetch, std::move(stop)).run(); });
}

}  // namespace engine
