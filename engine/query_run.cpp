// The query run: twelve fetches one after another, thirteen cuts, the PageRank rule, and the
// results handed on in three groups. Every step stands alone: whatever one step throws leaves
// only that step's target as it was, and the run goes on; nothing is reported. Once its stop is
// requested, the run fetches and hands on nothing more.
#include <array>
#include <string>
#include <utility>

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
        fetchAndCut(1);
        attempt([&] { value(Label::bl_kz) = strCut(page(1), snapshotStart(), kSnapshotEnd); });
        release(1);
        for (int row = 2; row <= 5; ++row) {
            fetchAndCut(row);
        }
        show({Label::lb_res, Label::lg_res, Label::ly_res, Label::ls_res, Label::lso_res});
        for (int row = 6; row <= 10; ++row) {
            fetchAndCut(row);
        }
        show({Label::lbf_res, Label::lgf_res, Label::lyf_res, Label::lsf_res, Label::lsof_res});
        fetchAndCut(11);
        fetchAndCut(12);
        if (value(Label::lpr) == kNoPageRankMessage) {
            value(Label::lpr) = std::u16string(1, u'0');  // shown as "0"
        }
        show({Label::lpr, Label::lbalexa, Label::bl_kz});
    }

  private:
    std::u16string& page(int row) { return pages_[static_cast<std::size_t>(row - 1)]; }
    std::u16string& value(Label label) { return values_[static_cast<std::size_t>(label)]; }

    // The start marker of row 1's second cut: ">", the domain text, "/".
    std::u16string snapshotStart() const {
        std::u16string marker;
        marker.reserve(domain_.size() + 2);
        marker += u'>';
        marker += domain_;
        marker += u'/';
        return marker;
    }

    // The fetch and the cut of one row are two steps: a failed fetch leaves the page empty,
    // and the cut of an empty page gives the empty text.
    void fetchAndCut(int row) {
        if (stop_.stop_requested()) {
            return;
        }
        const QueryRow& query = queryTable()[static_cast<std::size_t>(row - 1)];
        attempt([&] { page(row) = fetch_(queryUrl(row, domain_, settings_), stop_); });
        attempt([&] { value(query.label) = strCut(page(row), query.start, query.end); });
        if (row != 1) {  // page 1 serves one more cut
            release(row);
        }
    }

    // A page is dropped as soon as its cuts are done, so a run holds one page at a time.
    void release(int row) { std::u16string().swap(page(row)); }

    template <std::size_t N>
    void show(const Label (&labels)[N]) {
        if (stop_.stop_requested()) {
            return;
        }
        attempt([&] {
            std::array<LabelValue, N> group;
            for (std::size_t i = 0; i < N; ++i) {
                group[i] = LabelValue{labels[i], value(labels[i])};
            }
            sink_(group);
        });
    }

    const std::u16string domain_;  // read once for the whole run
    const Settings& settings_;
    const ResultSink& sink_;
    const FetchFunction& fetch_;
    const std::stop_token stop_;
    std::array<std::u16string, kRowCount> pages_{};
    std::array<std::u16string, kLabelCount> values_{};
};

}  // namespace

void runQuery(std::u16string_view domain, const Settings& settings, const ResultSink& sink,
              const FetchFunction& fetch, std::stop_token stop) {
    attempt([&] { QueryRun(domain, settings, sink, fetch, std::move(stop)).run(); });
}

}  // namespace engine
