// The marker cut by a search of its own: a Z-function over the marker and the text, linear like
// the engine's Knuth-Morris-Pratt search but independent of it.
#pragma once

#include <string>
#include <string_view>

namespace oracles {

// The piece of `content` between the first `start` and the first `end` that begins after it;
// empty when `content` or `end` is empty or either marker is missing. An empty `start` is found
// at the first character.
std::u16string referenceCut(std::u16string_view content, std::u16string_view start,
                            std::u16string_view end);

}  // namespace oracles
