// The marker cut with the reason it gives nothing, for the query run: strCut is its text alone.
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

// strCut's piece of `content` with the reason for an empty one, from the same single search.
MarkerCut cutBetweenMarkers(std::u16string_view content, std::u16string_view start,
                            std::u16string_view end);

}  // namespace engine
