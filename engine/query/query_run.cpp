// The query run: the twelve rows fetched one after another and cut, as the query table describes
// them, and the results handed on group by group. A fetch that fails (FetchError) leaves its row's
// values empty with the reason for it, and the run goes on; an empty value goes on with the reason
// for it, and nothing else is reported. Whatever else a fetch or the observer throws ends the run and
// leaves runQuery as it was thrown. Once its stop is requested, the run fetches and hands on
// nothing more.
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/query/count_text.h"
#include "engine/query/query.h"
#include "engine/query/url_parts.h"
#include "engine/text/marker_cut.h"

namespace engine {

namespace {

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
            return std::pair{PageFailure::VerificationAsked, host};
        }
    }
    const std::string site = siteOf(urlHost(rowHost));
    for (const std::string& target : targets) {
        std::string host = urlHost(target);
        if (siteOf(host) != site) {
            return std::pair{PageFailure::ServiceMoved, std::move(host)};
        }
    }
    return std::nullopt;
}

// What a page lacks when the cut of it gives the empty text.
PageFailure pageFailureOf(EmptyCut why) {
    switch (why) {
        case EmptyCut::NoContent:
            return PageFailure::EmptyPage;
        case EmptyCut::NoStartMarker:
            return PageFailure::NoStartMarker;
        case EmptyCut::NoEndMarker:
            return PageFailure::NoEndMarker;
        case EmptyCut::NothingBetweenMarkers:
            return PageFailure::NothingBetweenMarkers;
    }
    throw std::logic_error("a cut's reason the query does not know");
}

// One cut of a page: its markers, the further forms tried when they fail, and how its piece is
// read (the row's rules).
struct Cut {
    std::u16string_view start;
    std::u16string_view end;
    std::span<const MarkerPair> further;
    Reading reading;
    std::u16string_view noValueText;
};

Cut cutOf(const QueryRow& row) {
    return {row.start, row.end, row.furtherPairs, row.reading, row.noValueText};
}

// What a cut gives: the value, and why it is empty (or, for a no-value text, why it is "0"),
// with the first characters of a piece that stated no count.
struct CutValue {
    std::u16string text;
    std::optional<FailureKind> why;
    std::u16string excerpt{};
};

CutValue readPiece(std::u16string_view piece, const Cut& cut) {
    if (cut.reading == Reading::PlainLine) {
        std::u16string line = plainLine(piece);
        if (line.empty()) {
            return {{}, PageFailure::NothingBetweenMarkers};  // markup alone
        }
        return {std::move(line), std::nullopt};
    }
    if (!cut.noValueText.empty() && plainLine(piece) == cut.noValueText) {
        return {u"0", PageFailure::NoPageRank};
    }
    if (std::optional<std::u16string> count = countIn(piece)) {
        return {std::move(*count), std::nullopt};
    }
    return {{}, PageFailure::CountUnreadable, excerptOf(piece)};
}

// A page without the cut's start marker, or without its end marker after it (`why`): the
// further forms in order, the first whose piece states a count giving it; else the engine's
// "nothing found", else the first piece that stated none, else `why`.
CutValue readFurther(std::u16string_view page, const Cut& cut, const AnswerSigns& signs,
                     FailureKind why) {
    std::optional<std::u16string> noCount;  // the first piece that stated none
    for (const MarkerPair& pair : cut.further) {
        MarkerCut other = cutBetweenMarkers(page, pair.start, pair.end);
        if (other.whyEmpty) {
            continue;
        }
        if (std::optional<std::u16string> count = countIn(other.text)) {
            return {std::move(*count), std::nullopt};
        }
        if (!noCount) {
            noCount = std::move(other.text);
        }
    }
    if (holdsAny(page, signs.nothingFoundTexts)) {
        return {{}, PageFailure::NothingFound};
    }
    if (noCount) {
        return {{}, PageFailure::CountUnreadable, excerptOf(*noCount)};
    }
    return {{}, why};
}

CutValue readCut(std::u16string_view page, const Cut& cut, const AnswerSigns& signs) {
    MarkerCut piece = cutBetweenMarkers(page, cut.start, cut.end);
    if (piece.whyEmpty == EmptyCut::NoStartMarker || piece.whyEmpty == EmptyCut::NoEndMarker) {
        return readFurther(page, cut, signs, pageFailureOf(*piece.whyEmpty));
    }
    if (piece.whyEmpty) {
        return {{}, pageFailureOf(*piece.whyEmpty)};
    }
    return readPiece(piece.text, cut);
}

// A row's page as its fetch left it.
struct RowPage {
    std::u16string text;
    // Where the page came from and how: the reason for any of its values left empty.
    FailureReason reason;
    // The page is read: it came, and no redirection answered for the row.
    bool readable = false;
};

class QueryRun {
  public:
    QueryRun(std::u16string_view domain, const Settings& settings, RunObserver& observer,
             const FetchFunction& fetch, std::stop_token stop)
        : domain_(domain),
          settings_(settings),
          observer_(observer),
          fetch_(fetch),
          stop_(std::move(stop)) {}

    void run() {
        if (stop_.stop_requested()) {
            return;
        }
        fetch_ = fetchForRun();
        for (const Group group : kGroups) {
            for (const QueryRow& row : rowsOf(group)) {
                if (stop_.stop_requested()) {
                    return;
                }
                observer_.rowFetching(rowNumber(row));
                readRow(row);
            }
            if (stop_.stop_requested()) {
                return;
            }
            handOn(group);
        }
    }

  private:
    // The run's own fetch, told every URL it will fetch before the first; the fetch as given when
    // the run's own cannot be made, so that each row's fetch tells its failure.
    FetchFunction fetchForRun() const {
        try {
            return fetch_.forRun(urls());
        } catch (const FetchError&) {
            return fetch_;
        }
    }

    // The rows' URLs in fetch order.
    std::vector<std::string> urls() const {
        std::vector<std::string> urls;
        for (const Group group : kGroups) {
            for (const QueryRow& row : rowsOf(group)) {
                urls.push_back(queryUrl(row, domain_, settings_));
            }
        }
        return urls;
    }

    // The row's number in the query table, 1..12.
    static int rowNumber(const QueryRow& row) {
        return static_cast<int>(&row - queryTable().data()) + 1;
    }

    std::u16string& value(Result result) { return values_[static_cast<std::size_t>(result)]; }
    std::optional<FailureReason>& reason(Result result) {
        return reasons_[static_cast<std::size_t>(result)];
    }

    // The row's page, or why none is read: the fetch's failure, or the redirection that answers
    // for the row.
    RowPage fetchPage(const QueryRow& row) const {
        RowPage page{{}, {FetchFailure::FetchFailed, row.role, hostOf(row.role, settings_), 0, {}}};
        std::vector<std::string> redirects;
        try {
            FetchedPage fetched = fetch_(queryUrl(row, domain_, settings_), stop_);
            page.text = std::move(fetched.text);
            page.reason.httpStatus = fetched.httpStatus;
            redirects = std::move(fetched.redirects);
            page.readable = true;
        } catch (const FetchError& error) {
            page.reason.kind = error.kind();
            page.reason.detail = error.what();
            redirects = error.redirects();
        }
        if (auto answer = redirectAnswer(answerSigns(row.role), page.reason.host, redirects)) {
            std::tie(page.reason.kind, page.reason.detail) = std::move(*answer);
            page.readable = false;
        }
        return page;
    }

    // The result takes what the cut gave, and the page's reason with the cut's kind when empty.
    void keep(Result result, const RowPage& page, CutValue cut) {
        value(result) = std::move(cut.text);
        if (cut.why) {
            FailureReason why = page.reason;
            why.kind = *cut.why;
            why.excerpt = std::move(cut.excerpt);
            reason(result) = std::move(why);
        }
    }

    // One row: its page fetched, its count cut and, on the snapshot's row, the snapshot line.
    // A page of the engine's wall from which no count is read is the wall, for both. The page is
    // dropped as soon as the row is done, so a run holds one page at a time.
    void readRow(const QueryRow& row) {
        RowPage page = fetchPage(row);
        const bool withSnapshot = &row == &queryRow(kSnapshotCut.row);
        const auto answerWith = [&](const FailureReason& why) {
            reason(row.result) = why;
            if (withSnapshot) {
                reason(kSnapshotCut.result) = why;
            }
        };
        if (!page.readable) {
            answerWith(page.reason);
            return;
        }
        const AnswerSigns& signs = answerSigns(row.role);
        CutValue count = readCut(page.text, cutOf(row), signs);
        if (count.text.empty() && holdsAny(page.text, signs.wallTexts)) {
            page.reason.kind = PageFailure::VerificationAsked;
            answerWith(page.reason);
            return;
        }
        keep(row.result, page, std::move(count));
        if (withSnapshot) {
            const std::u16string start = snapshotStart(domain_);
            const Cut snapshot{start, kSnapshotCut.end, {}, kSnapshotCut.reading, {}};
            keep(kSnapshotCut.result, page, readCut(page.text, snapshot, signs));
        }
    }

    // Hands on the group's values: its rows' labels in fetch order, then the snapshot line's
    // label if it belongs to the group.
    void handOn(Group group) {
        std::vector<ResultValue> values;
        for (const QueryRow& row : rowsOf(group)) {
            values.push_back(ResultValue{row.result, value(row.result), reason(row.result)});
        }
        if (kSnapshotCut.group == group) {
            values.push_back(ResultValue{kSnapshotCut.result, value(kSnapshotCut.result),
                                         reason(kSnapshotCut.result)});
        }
        observer_.groupDone(values);
    }

    const std::u16string domain_;  // read once for the whole run
    const Settings& settings_;
    RunObserver& observer_;
    FetchFunction fetch_;
    const std::stop_token stop_;
    std::array<std::u16string, kResultCount> values_{};
    std::array<std::optional<FailureReason>, kResultCount> reasons_{};
};

}  // namespace

void runQuery(std::u16string_view domain, const Settings& settings, RunObserver& observer,
              const FetchFunction& fetch, std::stop_token stop) {
    if (!fetch) {
        throw std::invalid_argument("runQuery needs a fetch");
    }
    QueryRun(domain, settings, observer, fetch, std::move(stop)).run();
}

}  // namespace engine
