// The query run: the twelve rows fetched one after another and cut, the PageRank rule, and the
// results handed on group by group, as the query table orders them. Every step stands alone:
// whatever one step throws leaves only that step's target as it was, and the run goes on; an
// empty value goes on with the reason for it, and nothing else is reported. Once its stop is
// requested, the run fetches and hands on nothing more.
#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/internal/count_text.h"
#include "engine/internal/marker_cut.h"
#include "engine/internal/url_parts.h"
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

// What the fetch that just failed says of itself: a FetchError its kind, the transfer library's
// words and the redirections it had followed, anything else only its message.
std::tuple<FailureKind, std::string, std::vector<std::string>> failureOfCurrentException() {
    try {
        throw;
    } catch (const FetchError& error) {
        return {error.kind(), error.what(), error.redirects()};
    } catch (const std::exception& error) {
        return {FailureKind::FetchFailed, error.what(), {}};
    } catch (...) {
        return {FailureKind::FetchFailed, {}, {}};
    }
}

template <typename Text, typename Sign>
bool beginsWithAny(const Text& text, std::span<const Sign> signs) {
    return std::any_of(signs.begin(), signs.end(),
                       [&](const Sign& sign) { return text.starts_with(sign); });
}

bool holdsAny(std::u16string_view page, std::span<const std::u16string_view> texts) {
    return std::any_of(texts.begin(), texts.end(), [&](std::u16string_view text) {
        return page.find(text) != std::u16string_view::npos;
    });
}

// What the redirections of a row's fetch decide by their targets alone, whether or not the last
// one answered: a target on the engine's wall, else the first target of another site than the
// row's host (a "www." of the same site is the same site). The kind with the target's host.
std::optional<std::pair<FailureKind, std::string>> redirectAnswer(
    const AnswerSigns& signs, std::string_view rowHost, const std::vector<std::string>& targets) {
    for (const std::string& target : targets) {
        const std::string host = urlHost(target);
        if (beginsWithAny(host, signs.wallHosts) ||
            beginsWithAny(urlPath(target), signs.wallPaths)) {
            return std::pair{FailureKind::VerificationAsked, host};
        }
    }
    const std::string site = siteOf(urlHost(rowHost));
    for (const std::string& target : targets) {
        std::string host = urlHost(target);
        if (siteOf(host) != site) {
            return std::pair{FailureKind::ServiceMoved, std::move(host)};
        }
    }
    return std::nullopt;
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
        // The run's own fetch, told every URL it will fetch before the first; without it (when
        // the fetch cannot be made so) the fetch as given.
        if (!stop_.stop_requested()) {
            attempt([&] { fetch_ = fetch_.forRun(urls()); });
        }
        for (const Group group : kGroups) {
            for (const QueryRow& row : rowsOf(group)) {
                fetchAndCut(row);
            }
            show(group);
        }
    }

  private:
    // The rows' URLs in fetch order; a row whose URL cannot be made is left out.
    std::vector<std::string> urls() const {
        std::vector<std::string> urls;
        for (const Group group : kGroups) {
            for (const QueryRow& row : rowsOf(group)) {
                attempt([&] { urls.push_back(queryUrl(row, domain_, settings_)); });
            }
        }
        return urls;
    }

    std::u16string& value(Label label) { return values_[static_cast<std::size_t>(label)]; }
    std::optional<FailureReason>& reason(Label label) {
        return reasons_[static_cast<std::size_t>(label)];
    }

    // The fetch and each cut are steps of their own: a failed fetch leaves the page empty, and
    // the cut of an empty page gives the empty text. The page is dropped as soon as the row is
    // done, so a run holds one page at a time.
    void fetchAndCut(const QueryRow& row) {
        if (stop_.stop_requested()) {
            return;
        }
        FetchedPage page;
        // Where the row's page came from and how: the reason for any of its values left empty.
        FailureReason pageReason{
            FailureKind::FetchFailed, row.role, hostOf(row.role, settings_), 0, {}};
        bool fetched = false;
        try {
            page = fetch_(queryUrl(row, domain_, settings_), stop_);
            pageReason.httpStatus = page.httpStatus;
            fetched = true;
        } catch (...) {
            attempt([&] {
                std::tie(pageReason.kind, pageReason.detail, page.redirects) =
                    failureOfCurrentException();
            });
        }
        const AnswerSigns& signs = answerSigns(row.role);
        // A redirection to the engine's wall or to another site answers for the whole row: no
        // marker is looked for. A wall's page answers only when no count is read from it.
        bool refused = false;
        attempt([&] {
            if (auto answer = redirectAnswer(signs, pageReason.host, page.redirects)) {
                std::tie(pageReason.kind, pageReason.detail) = std::move(*answer);
                refused = true;
            }
        });
        const bool wallPage = fetched && holdsAny(page.text, signs.wallTexts);
        bool wallAnswered = false;  // the row's count was not read and its page is the wall
        // A cut that gives the empty text has its page's reason: why no page came, what the
        // page that came lacked, or that the engine said it found nothing. A page without the
        // start marker, or without the end marker after it, is cut with the further pairs
        // first, the first that states a count winning. A count is shown as a reader sees it, tags
        // out and references read; a piece that states none leaves the label empty, its reason
        // showing the piece's beginning.
        const auto cut = [&](Label label, std::u16string_view start, std::u16string_view end,
                             std::span<const MarkerPair> further, bool isCount) {
            const auto because = [&](FailureKind kind, std::u16string excerpt = {}) {
                FailureReason why = pageReason;
                if (fetched) {
                    why.kind = kind;
                    why.excerpt = std::move(excerpt);
                }
                reason(label) = std::move(why);
            };
            if (refused || (!isCount && wallAnswered)) {
                reason(label) = pageReason;
                return;
            }
            // Every way a count is not read ends here: on a wall's page, the wall is the reason.
            const auto unread = [&](FailureKind kind, std::u16string excerpt = {}) {
                if (wallPage) {
                    pageReason.kind = FailureKind::VerificationAsked;
                    wallAnswered = true;
                    reason(label) = pageReason;
                } else {
                    because(kind, std::move(excerpt));
                }
            };
            const MarkerCut piece = cutBetweenMarkers(page.text, start, end);
            if (fetched && (piece.whyEmpty == FailureKind::NoStartMarker ||
                            piece.whyEmpty == FailureKind::NoEndMarker)) {
                std::optional<std::u16string> noCount;  // the first piece that stated none
                for (const MarkerPair& pair : further) {
                    MarkerCut other = cutBetweenMarkers(page.text, pair.start, pair.end);
                    if (other.whyEmpty) {
                        continue;
                    }
                    if (std::optional<std::u16string> count = countIn(other.text)) {
                        value(label) = std::move(*count);
                        return;
                    }
                    if (!noCount) {
                        noCount = std::move(other.text);
                    }
                }
                // A wall's page from which no count is read is the wall, whatever it says.
                if (!(isCount && wallPage) && holdsAny(page.text, signs.nothingFoundTexts)) {
                    because(FailureKind::NothingFound);
                    return;
                }
                if (noCount) {
                    unread(FailureKind::CountUnreadable, excerptOf(*noCount));
                    return;
                }
            }
            if (piece.whyEmpty) {
                isCount ? unread(*piece.whyEmpty) : because(*piece.whyEmpty);
                return;
            }
            if (!isCount) {
                value(label) = plainLine(piece.text);
                if (value(label).empty()) {
                    because(FailureKind::NothingBetweenMarkers);  // markup alone
                }
                return;
            }
            if (label == Label::lpr && plainLine(piece.text) == kNoPageRankMessage) {
                value(label) = std::u16string(1, u'0');  // the PageRank rule: shown as "0"
                because(FailureKind::NoPageRank);
                return;
            }
            if (std::optional<std::u16string> count = countIn(piece.text)) {
                value(label) = std::move(*count);
            } else {
                unread(FailureKind::CountUnreadable, excerptOf(piece.text));
            }
        };
        attempt([&] { cut(row.label, row.start, row.end, row.furtherPairs, true); });
        if (&row == &queryRow(kSnapshotCut.row)) {
            attempt([&] {
                cut(kSnapshotCut.label, snapshotStart(domain_), kSnapshotCut.end, {}, false);
            });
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
                values.push_back(LabelValue{row.label, value(row.label), reason(row.label)});
            }
            if (kSnapshotCut.group == group) {
                values.push_back(LabelValue{kSnapshotCut.label, value(kSnapshotCut.label),
                                            reason(kSnapshotCut.label)});
            }
            sink_(values);
        });
    }

    const std::u16string domain_;  // read once for the whole run
    const Settings& settings_;
    const ResultSink& sink_;
    FetchFunction fetch_;
    const std::stop_token stop_;
    std::array<std::u16string, kLabelCount> values_{};
    std::array<std::optional<FailureReason>, kLabelCount> reasons_{};
};

}  // namespace

void runQuery(std::u16string_view domain, const Settings& settings, const ResultSink& sink,
              const FetchFunction& fetch, std::stop_token stop) {
    attempt([&] { QueryRun(domain, settings, sink, fetch, std::move(stop)).run(); });
}

}  // namespace engine
