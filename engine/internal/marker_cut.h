// The marker cut with the reason it gives nothing, for the query run: strCut is its text alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/failure_kinds.h"

namespace engine {

struct MarkerCut {
    std::u16string text;
    // Why the text is empty, in the order the cut meets the cases: EmptyPage (no content),
    // NoStartMarker, NoEndMarker (none at or after the start marker's end) or
    // NothingBetweenMarkers (the two side by side, or an empty end marker). None when the text
    // is not empty.
    std::optional<FailureKind> whyEmpty;
};

// strCut's piece of `content` with the reason for an empty one, from the same single search.
MarkerCut cutBetweenMarkers(std::u16string_view content, std::u16string_view start,
                            std::u16string_view end);

}  // namespace engine
