// The marker cut: the text between a start marker and the end marker after it.
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/marker_cut.h"
#include "engine/text/page_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

// Index of the first `c` in `text` at `from` or later, or kNotFound; eight characters a step.
std::size_t findCharacter(std::u16string_view text, char16_t c, std::size_t from) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const unsigned hits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)));
        if (hits != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(hits)) / 2;
        }
    }
#endif
    for (; i < text.size(); ++i) {
        if (text[i] == c) {
            return i;
        }
    }
    return kNotFound;
}

// Index of the first occurrence of a non-empty `needle` in `haystack` that begins at `from` or
// later, or kNotFound. Knuth-Morris-Pratt: the haystack is read once, never backwards, so the
// cost stays linear however the needle repeats itself (a naive search over "aaaa..." with the
// needle "aa...ab" would compare the whole needle at every position).
std::size_t findFrom(std::u16string_view haystack, std::u16string_view needle, std::size_t from) {
    const std::size_t m = needle.size();
    if (from > haystack.size() || haystack.size() - from < m) {
        return kNotFound;
    }
    // border[k]: length of the longest proper border of needle[0, k] (prefix that is also a
    // suffix).
    std::vector<std::size_t> border(m, 0);
    for (std::size_t k = 1, len = 0; k < m; ++k) {
        while (len > 0 && needle[k] != needle[len]) {
            len = border[len - 1];
        }
        if (needle[k] == needle[len]) {
            ++len;
        }
        border[k] = len;
    }

    const char16_t first = needle[0];
    std::size_t matched = 0;
    for (std::size_t i = from; i < haystack.size(); ++i) {
        if (matched == 0) {
            // Nothing pending: jump to the next candidate start.
            i = findCharacter(haystack, first, i);
            if (i == kNotFound || haystack.size() - i < m) {
                return kNotFound;
            }
        }
        while (matched > 0 && haystack[i] != needle[matched]) {
            matched = border[matched - 1];
        }
        if (haystack[i] == needle[matched]) {
            ++matched;
        }
        if (matched == m) {
            return i + 1 - m;
        }
    }
    return kNotFound;
}

}  // namespace

MarkerCut cutBetweenMarkers(std::u16string_view content, std::u16string_view start,
                            std::u16string_view end) {
    if (content.empty()) {
        return {{}, EmptyCut::NoContent};
    }
    // An empty start marker is found at the first character.
    std::size_t begin = 0;
    if (!start.empty()) {
        const std::size_t found = findFrom(content, start, 0);
        if (found == kNotFound) {
            // A page without its start marker (an error page, a changed layout) yields nothing
            // rather than a piece of raw markup.
            return {{}, EmptyCut::NoStartMarker};
        }
        begin = found + start.size();
    }
    if (end.empty()) {
        return {{}, EmptyCut::NothingBetweenMarkers};
    }
    const std::size_t found = findFrom(content, end, begin);
    if (found == kNotFound) {
        return {{}, EmptyCut::NoEndMarker};
    }
    if (found == begin) {
        return {{}, EmptyCut::NothingBetweenMarkers};
    }
    return {std::u16string(content.substr(begin, found - begin)), std::nullopt};
}

}  // namespace engine
