// Why a result label is left empty, or why the PageRank shows "0": the kinds of failure a query
// run meets on its way from a row's URL to its value (the fetch's, as the request layer tells
// them, and the page's), each with the short Chinese text that tells the user what happened, and
// the names of the engines the texts name.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/query/query_table.h"
#include "engine/request/fetch.h"

namespace engine {

// The page came, but gave no value, or a value that needs saying why.
enum class PageFailure {
    EmptyPage,              // its body was empty
    NoStartMarker,          // it did not hold the row's start marker
    NoEndMarker,            // it held the start marker without the end marker after it
    NothingBetweenMarkers,  // both markers stood side by side
    CountUnreadable,        // what stood between them held no count a reader could read
    // The engine answered, but with no result page; no marker is looked for.
    VerificationAsked,  // it redirected to its verification page, or answered with it
    ServiceMoved,       // the row's host redirected to another site, which the detail names
    NothingFound,       // its page says it has no page for the query
    // A value that is there, but needs saying why.
    NoPageRank,  // the PageRank lookup said it has no value, so "0" is shown
};
inline constexpr int kPageFailureCount = static_cast<int>(PageFailure::NoPageRank) + 1;

// What went wrong for one result: no page came (the fetch's failure), or the page gave no value.
class FailureKind {
  public:
    constexpr FailureKind(FetchFailure fetch) : which_(fetch) {}
    constexpr FailureKind(PageFailure page) : which_(page) {}

    // The fetch's failure; none when a page came.
    constexpr const FetchFailure* fetch() const { return std::get_if<FetchFailure>(&which_); }
    // The page's failure; none when no page came.
    constexpr const PageFailure* page() const { return std::get_if<PageFailure>(&which_); }

    bool operator==(const FailureKind&) const = default;

  private:
    std::variant<FetchFailure, PageFailure> which_;
};

// What happened, in short Chinese, without the engine's name or any detail.
std::u16string_view failureText(FailureKind kind);

// The engine or site a role stands for, as the user knows it ("百度", ...).
std::u16string_view roleName(Role role);

// Why one result is as it is: the kind, where it happened, and the technical detail.
struct FailureReason {
    FailureKind kind = FetchFailure::FetchFailed;
    Role role = Role::Baidu;  // whose page it was
    std::string host;         // the host the row's URL names
    int httpStatus = 0;       // the status of the page that came; 0 when none came
    std::string detail;       // the transfer library's words, when the fetch failed; the host
                              // a redirection led to, for a wall or a moved service
    // For a count that could not be read, the first characters of what was cut, as plain text.
    std::u16string excerpt{};

    bool operator==(const FailureReason&) const = default;
};

// The reason as the user reads it: the engine, what happened, then the detail in brackets (the
// host, the HTTP status when it was not 200, the transfer library's words, the excerpt in
// quotation marks), e.g.
// "百度：服务器拒绝连接（www.baidu.com，Failed to connect ...）".
std::u16string describe(const FailureReason& reason);

}  // namespace engine
