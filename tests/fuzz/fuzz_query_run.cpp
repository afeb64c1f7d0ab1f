// The whole query run with fetch results made of fuzzer bytes: every run must come to its end,
// ask for the query URLs in table order, and hand the sink the groups with the right labels, at
// the right moments (all twelve fetches and three groups, unless a fetch throws what is no
// FetchError or the sink throws: the run ends there with that exception), holding the cuts of the
// pages it was given: the row's own markers on a page that holds its start marker with the end
// marker after it, else the first of its further pairs that finds its start marker and cuts a
// count, else nothing on an engine's "nothing found" page, else the row's own markers again; and
// on a page of the engine's wall from which no count is read, nothing at all. A count is shown as
// a reader sees it (countIn) and the snapshot line as plain text (plainLine): no value ever holds
// a "<" or ">", and a count always holds a digit. Each empty one carries a reason of the kind that
// plain searches of its page give.
//
// Input layout:
//   byte 0   bit 0: the domain is UTF-16LE (lone surrogates and all); otherwise its bytes are
//            read as code page 936. Bits 1-3: the sink throws after taking group 1 / 2 / 3,
//            which ends the run with that exception.
//   byte 1   length of the domain in bytes, then the domain's bytes
//   then one record per row while input lasts: a control byte (2: the fetch throws FetchError,
//   3: it throws something that is no std::exception, which ends the run with that exception,
//   anything else: it returns a body), a
//   little-endian 16-bit body length and the body. A row past the end of the input gets an
//   empty body.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/query/count_text.h"
#include "engine/query/query.h"
#include "engine/query/settings.h"
#include "engine/text/marker_cut.h"
#include "tests/fuzz/fuzz_failure.h"

namespace {

using engine::FailureKind;
using engine::FetchFailure;
using engine::PageFailure;
using engine::Result;

struct RowInput {
    int control = 0;
    std::string body;
};

struct RunInput {
    std::u16string domain;
    std::array<bool, 3> sinkThrows{};
    std::array<RowInput, engine::kRowCount> rows{};
};

RunInput parse(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    const auto take = [&](std::size_t count) {
        const std::size_t n = count < size - at ? count : size - at;
        std::string bytes(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return bytes;
    };
    RunInput input;
    const std::uint8_t flags = size > 0 ? data[at++] : 0;
    const std::size_t domainLength = at < size ? data[at++] : 0;
    const std::string domain = take(domainLength);
    if ((flags & 1) != 0) {
        for (std::size_t i = 0; i + 1 < domain.size(); i += 2) {
            input.domain += static_cast<char16_t>(static_cast<std::uint8_t>(domain[i]) |
                                                  static_cast<std::uint8_t>(domain[i + 1]) << 8);
        }
    } else {
        input.domain = engine::decodeCp936(domain);
    }
    for (int group = 0; group < 3; ++group) {
        input.sinkThrows[group] = (flags >> (group + 1) & 1) != 0;
    }
    for (RowInput& row : input.rows) {
        if (at >= size) {
            break;
        }
        row.control = data[at++] % 4;
        const std::string length = take(2);
        const std::size_t bodyLength =
            length.size() == 2
                ? static_cast<std::uint8_t>(length[0]) |
                      static_cast<std::size_t>(static_cast<std::uint8_t>(length[1])) << 8
                : 0;
        row.body = take(bodyLength);
    }
    return input;
}

const engine::Settings& fuzzSettings() {
    static const engine::Settings settings{
        .hostBaidu = "baidu.test",
        .hostGoogleHk = "google-hk.test",
        .hostGoogleCn = "google-cn.test:8080",
        .hostYahooCn = "yahoo.test",
        .hostSogou = "sogou.test",
        .hostSoso = "soso.test",
        .hostWebmasterTools = "tools.test",
        .urlUpgrade = "http://upgrade.test/",
        .urlBanner = "http://banner.test/",
    };
    return settings;
}

// Page text as fetchPage makes it of a body.
std::u16string pageText(const std::string& body) {
    std::u16string text = engine::decodeCp936(body);
    engine::stripBlanks(text);
    return text;
}

bool holds(std::u16string_view page, std::u16string_view text) {
    return page.find(text) != std::u16string_view::npos;
}

bool holdsOneOf(std::u16string_view page, std::span<const std::u16string_view> texts) {
    for (const std::u16string_view text : texts) {
        if (holds(page, text)) {
            return true;
        }
    }
    return false;
}

// A kind as a failed property names it.
std::string kindName(const FailureKind& kind) {
    if (const FetchFailure* fetch = kind.fetch()) {
        return "fetch failure " + std::to_string(static_cast<int>(*fetch));
    }
    return "page failure " + std::to_string(static_cast<int>(*kind.page()));
}

// Why a cut by the row's own markers is empty, by plain searches: the fetch failed, the page is
// empty, it lacks the start marker, it has no end marker after it, or the two stand side by side
// (an empty end marker stands right after the start marker). None when the cut gives a piece.
std::optional<FailureKind> plainWhyEmpty(const RowInput& fetch, std::u16string_view page,
                                         std::u16string_view start, std::u16string_view end) {
    if (fetch.control == 2 || fetch.control == 3) {
        return FetchFailure::FetchFailed;
    }
    if (page.empty()) {
        return PageFailure::EmptyPage;
    }
    const std::size_t found = page.find(start);
    if (found == std::u16string_view::npos) {
        return PageFailure::NoStartMarker;
    }
    const std::size_t begin = found + start.size();
    const std::size_t stop = end.empty() ? begin : page.find(end, begin);
    if (stop == std::u16string_view::npos) {
        return PageFailure::NoEndMarker;
    }
    if (stop == begin) {
        return PageFailure::NothingBetweenMarkers;
    }
    return std::nullopt;
}

struct Expected {
    std::u16string text;
    std::optional<FailureKind> why;  // the kind of the reason the label must carry
};

// What one cut of a row's page must give, and why when it gives nothing. A count is the piece
// as countIn reads it, the snapshot line the piece as plainLine reads it.
Expected expectedCutAlone(const RowInput& fetch, std::u16string_view page, engine::Role role,
                          std::u16string_view start, std::u16string_view end,
                          std::span<const engine::MarkerPair> further, engine::Reading reading,
                          std::u16string_view noValueText) {
    const engine::AnswerSigns& signs = engine::answerSigns(role);
    const std::optional<FailureKind> whyEmpty = plainWhyEmpty(fetch, page, start, end);
    if (whyEmpty == PageFailure::NoStartMarker || whyEmpty == PageFailure::NoEndMarker) {
        bool noCount = false;
        for (const engine::MarkerPair& pair : further) {
            if (holds(page, pair.start)) {
                const std::u16string piece =
                    engine::cutBetweenMarkers(page, pair.start, pair.end).text;
                if (std::optional<std::u16string> count = engine::countIn(piece)) {
                    return {std::move(*count), std::nullopt};
                }
                noCount = noCount || !piece.empty();
            }
        }
        if (holdsOneOf(page, signs.nothingFoundTexts)) {
            return {{}, PageFailure::NothingFound};
        }
        if (noCount) {
            return {{}, PageFailure::CountUnreadable};
        }
    }
    if (whyEmpty) {
        return {{}, whyEmpty};
    }
    const std::u16string piece = engine::cutBetweenMarkers(page, start, end).text;
    if (reading == engine::Reading::PlainLine) {
        std::u16string line = engine::plainLine(piece);
        const bool empty = line.empty();
        return {std::move(line),
                empty ? std::optional(PageFailure::NothingBetweenMarkers) : std::nullopt};
    }
    if (!noValueText.empty() && engine::plainLine(piece) == noValueText) {
        return {u"0", PageFailure::NoPageRank};
    }
    if (std::optional<std::u16string> count = engine::countIn(piece)) {
        return {std::move(*count), std::nullopt};
    }
    return {{}, PageFailure::CountUnreadable};
}

// A count that is read is shown whatever else its page holds; a page of the engine's wall from
// which none is read is the wall.
Expected expectedCount(const RowInput& fetch, std::u16string_view page,
                       const engine::QueryRow& row) {
    Expected cut = expectedCutAlone(fetch, page, row.role, row.start, row.end, row.furtherPairs,
                                    row.reading, row.noValueText);
    if (cut.text.empty() && holdsOneOf(page, engine::answerSigns(row.role).wallTexts)) {
        return {{}, PageFailure::VerificationAsked};
    }
    return cut;
}

// What every label must show after the run, and why, from the pages that the fetches gave.
std::array<Expected, engine::kResultCount> expectedValues(
    const RunInput& input, const std::array<std::u16string, engine::kRowCount>& pages) {
    std::array<Expected, engine::kResultCount> values;
    for (int number = 1; number <= engine::kRowCount; ++number) {
        const engine::QueryRow& row = engine::queryRow(number);
        const auto at = static_cast<std::size_t>(number - 1);
        values[static_cast<std::size_t>(row.result)] =
            expectedCount(input.rows[at], pages[at], row);
    }
    const engine::QueryRow& snapshotRow = engine::queryRow(engine::kSnapshotCut.row);
    // The snapshot line of a wall's page is the wall too; else it is cut whatever the page holds.
    values[static_cast<std::size_t>(Result::BaiduSnapshotLine)] =
        values[static_cast<std::size_t>(snapshotRow.result)].why == PageFailure::VerificationAsked
            ? Expected{{}, PageFailure::VerificationAsked}
            : expectedCutAlone(input.rows[0], pages[0], snapshotRow.role,
                               u">" + input.domain + u"/", engine::kSnapshotCut.end, {},
                               engine::kSnapshotCut.reading, {});
    return values;
}

constexpr std::array<std::array<Result, 5>, 2> kCountGroups{{
    {Result::BaiduIndexedPages, Result::GoogleIndexedPages, Result::YahooIndexedPages,
     Result::SogouIndexedPages, Result::SosoIndexedPages},
    {Result::BaiduBacklinks, Result::GoogleBacklinks, Result::YahooBacklinks,
     Result::SogouBacklinks, Result::SosoBacklinks},
}};
constexpr std::array<Result, 3> kLastGroup{Result::PageRank, Result::AlexaRank,
                                           Result::BaiduSnapshotLine};
// How many fetches have been made when each group arrives.
constexpr std::array<int, 3> kFetchesBeforeGroup{5, 10, 12};

struct SeenGroup {
    int fetchesBefore;
    std::vector<engine::ResultValue> values;
};

void checkGroup(const SeenGroup& seen, std::span<const Result> labels, int fetchesBefore,
                const std::array<Expected, engine::kResultCount>& expected) {
    if (seen.fetchesBefore != fetchesBefore) {
        fuzz::fail("a group of results arrived after the wrong number of fetches");
    }
    if (seen.values.size() != labels.size()) {
        fuzz::fail("a group of results has the wrong number of labels");
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (seen.values[i].result != labels[i]) {
            fuzz::fail("a group of results names the wrong label or order");
        }
        // Whatever a page holds, no value is markup, and a count holds a digit.
        const std::u16string& text = seen.values[i].text;
        if (text.find_first_of(u"<>") != std::u16string::npos) {
            fuzz::fail("a value holds a \"<\" or a \">\"");
        }
        if (labels[i] != Result::BaiduSnapshotLine && !text.empty() &&
            text.find_first_of(u"0123456789") == std::u16string::npos) {
            fuzz::fail("a count holds no digit");
        }
        const std::u16string& want = expected[static_cast<std::size_t>(labels[i])].text;
        if (seen.values[i].text != want) {
            std::fprintf(stderr, "label %s\n", std::string(engine::resultName(labels[i])).c_str());
            fuzz::printUnits("shown", std::u16string_view(seen.values[i].text));
            fuzz::printUnits("expected", std::u16string_view(want));
            fuzz::fail("a label shows another text than the cut of its page");
        }
        // A reason goes with every empty value and with the no-value message's PageRank, of the
        // kind that plain searches of the page give; none goes with a value found.
        const std::optional<FailureKind>& why = expected[static_cast<std::size_t>(labels[i])].why;
        const std::optional<engine::FailureReason>& reason = seen.values[i].reason;
        if (reason.has_value() != why.has_value()) {
            fuzz::fail("a value carries a reason it should not, or lacks one");
        }
        if (reason && (reason->excerpt.find_first_of(u"<>") != std::u16string::npos ||
                       reason->excerpt.size() > engine::kExcerptLength + 1)) {
            fuzz::fail("a reason's excerpt holds markup or runs past its length");
        }
        if (reason && reason->kind != *why) {
            std::fprintf(stderr, "label %s: kind %s, expected %s\n",
                         std::string(engine::resultName(labels[i])).c_str(),
                         kindName(reason->kind).c_str(), kindName(*why).c_str());
            fuzz::fail("a value carries the wrong kind of reason");
        }
    }
}

// What the sink throws: the window gone.
struct SinkGone {};

enum class Thrown { Nothing, ByFetch, BySink };

// Where a run ends: after all twelve fetches and three groups, or where a fetch throws what is
// no FetchError (its row's fetch made, no group of it handed on), or where the sink throws
// (that group handed on), whichever comes first.
struct RunEnd {
    Thrown thrown = Thrown::Nothing;
    std::size_t fetches = engine::kRowCount;
    std::size_t groups = 3;
};

RunEnd runEnd(const RunInput& input) {
    std::size_t foreignRow = engine::kRowCount;  // the first fetch that throws 936
    for (std::size_t row = 0; row < input.rows.size(); ++row) {
        if (input.rows[row].control == 3) {
            foreignRow = row;
            break;
        }
    }
    for (std::size_t group = 0; group < 3; ++group) {
        if (foreignRow < static_cast<std::size_t>(kFetchesBeforeGroup[group])) {
            return {Thrown::ByFetch, foreignRow + 1, group};
        }
        if (input.sinkThrows[group]) {
            return {Thrown::BySink, static_cast<std::size_t>(kFetchesBeforeGroup[group]),
                    group + 1};
        }
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RunInput input = parse(data, size);
    const engine::Settings& settings = fuzzSettings();

    std::vector<std::string> urls;
    std::array<std::u16string, engine::kRowCount> pages{};
    const engine::FetchFunction fetch = [&](const std::string& url,
                                            std::stop_token) -> std::u16string {
        const std::size_t row = urls.size();
        urls.push_back(url);
        if (row >= engine::kRowCount) {
            fuzz::fail("more than twelve fetches in one run");
        }
        const RowInput& given = input.rows[row];
        if (given.control == 2) {
            throw engine::FetchError("connection refused");
        }
        if (given.control == 3) {
            throw 936;  // what a foreign callback might throw
        }
        pages[row] = pageText(given.body);
        return pages[row];
    };
    std::vector<SeenGroup> groups;
    engine::ResultSink sink = [&](std::span<const engine::ResultValue> group) {
        groups.push_back({static_cast<int>(urls.size()), {group.begin(), group.end()}});
        if (groups.size() <= 3 && input.sinkThrows[groups.size() - 1]) {
            throw SinkGone{};
        }
    };

    Thrown thrown = Thrown::Nothing;
    try {
        engine::runQuery(input.domain, settings, sink, fetch);
    } catch (int value) {
        if (value != 936) {
            fuzz::fail("runQuery let out another int than the fetch threw");
        }
        thrown = Thrown::ByFetch;
    } catch (const SinkGone&) {
        thrown = Thrown::BySink;
    } catch (...) {
        fuzz::fail("runQuery let out an exception that neither the fetch nor the sink threw");
    }

    const RunEnd end = runEnd(input);
    if (thrown != end.thrown) {
        fuzz::fail("the run did not end with what its fetch or its sink threw, when it threw");
    }
    if (urls.size() != end.fetches) {
        fuzz::fail("a run made another number of fetches than it had come to when it ended");
    }
    for (std::size_t at = 0; at < urls.size(); ++at) {
        if (urls[at] != engine::queryUrl(static_cast<int>(at) + 1, input.domain, settings)) {
            fuzz::printUnits("domain", std::u16string_view(input.domain));
            fuzz::fail("a fetch asked for another URL than its row's query URL");
        }
    }
    if (groups.size() != end.groups) {
        fuzz::fail("the sink did not see the groups done before the run ended");
    }
    const auto expected = expectedValues(input, pages);
    const std::array<std::span<const Result>, 3> groupLabels{kCountGroups[0], kCountGroups[1],
                                                             kLastGroup};
    for (std::size_t at = 0; at < groups.size(); ++at) {
        checkGroup(groups[at], groupLabels[at], kFetchesBeforeGroup[at], expected);
    }
    return 0;
}
