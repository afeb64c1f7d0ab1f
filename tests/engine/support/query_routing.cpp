#include "tests/engine/support/query_routing.h"

namespace test_support {

const engine::QueryRow* rowOfTarget(std::string_view target) {
    const engine::QueryRow* best = nullptr;
    for (const engine::QueryRow& row : engine::queryTable()) {
        if (target.starts_with(row.prefix) &&
            (best == nullptr || row.prefix.size() > best->prefix.size())) {
            best = &row;
        }
    }
    return best;
}

}  // namespace test_support
