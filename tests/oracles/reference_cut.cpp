#include "tests/oracles/reference_cut.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzzer learns nothing from the reference, and coverage hooks would slow its long tiled
// inputs down several times.
#if defined(__clang__)
#define ORACLES_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define ORACLES_NO_COVERAGE
#endif

namespace oracles {
namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

// First index at or after `from` where a non-empty `needle` starts in `haystack`, by the
// Z-function of needle + separator + haystack[from..].
ORACLES_NO_COVERAGE std::size_t findFrom(std::u16string_view haystack, std::u16string_view needle,
                                         std::size_t from) {
    if (from >= haystack.size()) {
        return kNotFound;
    }
    const std::size_t m = needle.size();
    thread_local std::vector<std::int32_t> text;  // -1 is the separator, which matches no unit
    text.assign(needle.begin(), needle.end());
    text.push_back(-1);
    text.insert(text.end(), haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end());
    const std::int32_t* t = text.data();
    const std::size_t n = text.size();
    thread_local std::vector<std::size_t> zArray;
    zArray.assign(n, 0);
    std::size_t* z = zArray.data();
    for (std::size_t i = 1, left = 0, right = 0; i < n; ++i) {
        if (i < right) {
            z[i] = std::min(right - i, z[i - left]);
        }
        while (i + z[i] < n && t[z[i]] == t[i + z[i]]) {
            ++z[i];
        }
        if (i + z[i] > right) {
            left = i;
            right = i + z[i];
        }
        if (i > m && z[i] >= m) {
            return from + (i - m - 1);
        }
    }
    return kNotFound;
}

}  // namespace

std::u16string referenceCut(std::u16string_view content, std::u16string_view start,
                            std::u16string_view end) {
    if (content.empty() || end.empty()) {
        return {};
    }
    const std::size_t p = start.empty() ? 0 : findFrom(content, start, 0);
    const std::size_t begin = p == kNotFound ? kNotFound : p + start.size();
    const std::size_t j = begin == kNotFound ? kNotFound : findFrom(content, end, begin);
    return j == kNotFound ? std::u16string() : std::u16string(content.substr(begin, j - begin));
}

}  // namespace oracles
