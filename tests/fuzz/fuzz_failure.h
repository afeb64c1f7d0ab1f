// How a fuzz target reports a broken property: the input's bytes are already saved by libFuzzer
// as a crash file once the process aborts, so this only says what differed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>

namespace fuzz {

template <typename Unit>
void printUnits(const char* name, std::basic_string_view<Unit> units) {
    std::fprintf(stderr, "%s (%zu):", name, units.size());
    const std::size_t shown = units.size() < 200 ? units.size() : 200;
    for (std::size_t i = 0; i < shown; ++i) {
        std::fprintf(stderr, sizeof(Unit) == 1 ? " %02X" : " %04X",
                     static_cast<unsigned>(static_cast<std::make_unsigned_t<Unit>>(units[i])));
    }
    std::fprintf(stderr, shown < units.size() ? " ...\n" : "\n");
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "FUZZ PROPERTY BROKEN: %s\n", what);
    std::abort();
}

}  // namespace fuzz
