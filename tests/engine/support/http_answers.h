// HTTP/1.1 answers written straight to a socket: whole, or broken in the ways a faulty server or
// network breaks them, which an HTTP library would not let a server do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

enum class Fault {
    None,             // the body at once, with its length
    ErrorStatus,      // the body with status 500
    Slow,             // the body in three chunks, a few milliseconds apart
    GarbageTail,      // the body followed by 2 KiB of random bytes, all within its length
    Stall,            // the head and half the body, then silence until the client goes (3 s)
    Reset,            // half of the announced body, then a TCP reset
    Oversize,         // the body and bytes past the body limit, all within its length
    OversizeChunked,  // the body and chunks past the body limit, without the last chunk
    Garbage,          // random bytes where the status line belongs
    Redirect,         // a 302 to the location set for the row
    // The page comes whole, with status 200 unless the fault says otherwise, but not as usual:
    NoMarkers,      // a page of another layout, without the row's markers
    NotFoundPage,   // the same with status 404
    CutAfterValue,  // the page ends right after the row's value, before its end marker
    EmptyValue,     // the row's markers with nothing between them
    EmptyBody,      // no body at all
};

struct Answer {
    std::string contentType;
    std::string body;
    std::size_t bodyLimit;  // the client's limit on a body, which the oversize faults go past
    unsigned randomSeed;    // for the random bytes of GarbageTail and Garbage
    std::string location;   // where Redirect sends the client
    bool keepOpen;          // a whole answer leaves the connection open for the next request
};

// Writes `answer` to `socket` as `fault` calls for. True when the connection stays open for the
// client's next request: a whole answer (every fault but Slow and those that break the transfer)
// with `keepOpen`; otherwise the answer says the connection closes after it, or breaks it off.
bool writeAnswer(int socket, const Answer& answer, Fault fault);

// A bare status answer without a body ("404 Not Found").
void writeStatus(int socket, std::string_view status);

// The target ("/path?query", as sent) and the Host header of a request head; empty when the
// head has none.
std::string requestTarget(std::string_view head);
std::string requestHost(std::string_view head);

}  // namespace test_support
