#include "tests/engine/support/query_routing.h"

namespace test_support {

int rowOfTarget(std::string_view target) {
    int best = 0;
    std::size_t bestLength = 0;
    for (int row = 1; row <= engine::kRowCount; ++row) {
        const std::string_view prefix = engine::queryRow(row).prefix;
        if (target.starts_with(prefix) && (best == 0 || prefix.size() > bestLength)) {
            best = row;
            bestLength = prefix.size();
        }
    }
    return best;
}

}  // namespace test_support
