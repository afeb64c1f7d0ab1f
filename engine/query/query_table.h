// The query table: the result labels, the endpoint roles and their hosts, the twelve rows in
// fetch order with the group each result is handed on with, the snapshot cut, and the query URL
// of a row.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/query/settings.h"

namespace engine {

// The thirteen results of a run, in the order the window lists them.
enum class Result {
    BaiduIndexedPages,
    GoogleIndexedPages,
    YahooIndexedPages,
    SogouIndexedPages,
    SosoIndexedPages,
    BaiduBacklinks,
    GoogleBacklinks,
    YahooBacklinks,
    SogouBacklinks,
    SosoBacklinks,
    PageRank,
    AlexaRank,
    BaiduSnapshotLine,
};
inline constexpr int kResultCount = 13;
static_assert(static_cast<int>(Result::BaiduSnapshotLine) + 1 == kResultCount,
              "BaiduSnapshotLine is the last result");

// The name of the window's control that shows `label`: its member and object name
// ("baiduIndexedPages", ...).
std::string_view resultName(Result result);

// The endpoint roles the queries go to.
enum class Role { Baidu, GoogleHk, GoogleCn, YahooCn, Sogou, Soso, WebmasterTools };

// Each role with the field of Settings that holds its host, in the order of Role.
struct RoleHost {
    Role role;
    std::string Settings::*host;
};
inline constexpr std::array<RoleHost, 7> kRoleHosts{{
    {Role::Baidu, &Settings::hostBaidu},
    {Role::GoogleHk, &Settings::hostGoogleHk},
    {Role::GoogleCn, &Settings::hostGoogleCn},
    {Role::YahooCn, &Settings::hostYahooCn},
    {Role::Sogou, &Settings::hostSogou},
    {Role::Soso, &Settings::hostSoso},
    {Role::WebmasterTools, &Settings::hostWebmasterTools},
}};

// The host a role's requests go to.
const std::string& hostOf(Role role, const Settings& settings);

// The groups in which a run hands its results on, in the order it hands them on.
enum class Group {
    IndexedPages,  // the five counts of the domain's pages
    Backlinks,     // the five counts of pages linking to it
    Ranks,         // PageRank, Alexa rank and the snapshot line
};
inline constexpr std::array<Group, 3> kGroups{Group::IndexedPages, Group::Backlinks, Group::Ranks};

// A start and an end marker that cut a value out of page text.
struct MarkerPair {
    std::u16string_view start;
    std::u16string_view end;
};

// How the piece between a cut's markers is read.
enum class Reading {
    Count,      // a count as a reader sees it (countIn); a piece that states none gives no value
    PlainLine,  // a line of plain text (plainLine); no value when it is markup alone
};

struct QueryRow {
    Role role;
    std::string_view prefix;    // path and query prefix; the domain text follows it directly
    std::u16string_view start;  // start marker
    std::u16string_view end;    // end marker
    Result result;              // where the result is shown
    Group group;                // the group the result is handed on with
    // The other forms the value's line has had, today's and earlier years', tried in order on a
    // page without the start marker or without the end marker after it: the first pair whose
    // cut states a count gives it.
    std::span<const MarkerPair> furtherPairs{};
    Reading reading = Reading::Count;
    // The site's own words for "no value" (page text); a piece that reads as this line is shown
    // as "0", with the reason NoPageRank. Empty: the row has no such words.
    std::u16string_view noValueText{};
};

// The rows in fetch order: row N (1..12) is queryTable()[N - 1]. The rows of each group stand
// together, and the groups in the order of kGroups. Their markers and forms are page text (code
// page 936 decoding, blanks removed), made at the first call from the texts as a reader reads them
// on the engine's page (engine/query/query_table.cpp); the table lasts as long as the program.
inline constexpr int kRowCount = 12;
const std::array<QueryRow, kRowCount>& queryTable();
// Row N of the table, 1..12; std::out_of_range for any other number.
const QueryRow& queryRow(int row);
// The rows whose results are handed on as `group`, in fetch order.
std::span<const QueryRow> rowsOf(Group group);

// The second cut that one row's page gives, Baidu's entry for the domain: between ">" + domain
// text + "/" (snapshotStart) and `end`. Made right after the row's own cut, handed on with `group`.
struct SnapshotCut {
    int row;
    std::u16string_view end;
    Result result;
    Group group;
    Reading reading;
};
inline constexpr SnapshotCut kSnapshotCut{1, u"</font>", Result::BaiduSnapshotLine, Group::Ranks,
                                          Reading::PlainLine};
std::u16string snapshotStart(std::u16string_view domain);

// What a role's answers look like when they are no result page: the signs of a verification or
// JavaScript wall (a redirection to a host or a path of the engine's wall, or a text of the wall's
// page), and the texts of the engine's "nothing found" page. Host and path signs are the
// beginnings of a redirection target's lower-cased host or of its path; page texts are page text,
// made as the markers are.
struct AnswerSigns {
    std::span<const std::string_view> wallHosts;
    std::span<const std::string_view> wallPaths;
    std::span<const std::u16string_view> wallTexts;
    std::span<const std::u16string_view> nothingFoundTexts;
};
const AnswerSigns& answerSigns(Role role);

// The PageRank lookup's no-value message, the noValueText of its row: a PageRank equal to it is
// shown as "0".
extern const std::u16string_view kNoPageRankMessage;

// "http://" + the row's host + the row's prefix + the domain text as query data
// (encodeQueryData): an ordinary domain stands as typed, while "#", "&", "%", "?", "+", blanks and
// non-ASCII characters are percent-encoded, so the text stays one value. `row` is 1..12.
std::string queryUrl(int row, std::u16string_view domain, const Settings& settings);
std::string queryUrl(const QueryRow& row, std::u16string_view domain, const Settings& settings);

}  // namespace engine
