// The marker cut: the piece of page text between two markers, with the reason it gives nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why a cut gives the empty text, in the order the cut meets the cases.
enum class EmptyCut {
    NoContent,              // the text to cut from is empty
    NoStartMarker,          // the start marker is not in it
    NoEndMarker,            // no end marker at or after the start marker's end
    NothingBetweenMarkers,  // the two side by side, or an empty end marker
};

struct MarkerCut {
    std::u16string text;
    // Why the text is empty; none when it is not.
    std::optional<EmptyCut> whyEmpty;
};

// The text between the first occurrence of `start` in `content` and the first occurrence of `end`
// that begins right after it; empty when either marker is missing, when `end` or `content` is
// empty. An empty `start` is found at the first character of a non-empty text. Linear in the
// length of `content` plus the markers, whatever they hold. The reason for an empty text comes
// from the same single search.
MarkerCut cutBetweenMarkers(std::u16string_view content, std::u16string_view start,
                            std::u16string_view end);

}  // namespace engine
