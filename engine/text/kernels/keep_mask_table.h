// For every 8-bit mask of lanes to keep: the kept lanes' indices in order. A byte shuffle with
// these indices packs the kept lanes of eight to the front.
#pragma once

#include <cstdint>

namespace engine::kernels {

struct KeepMaskTable {
    // indices[mask][j] is the lane of the j-th set bit of mask; the slots past the last set bit
    // hold 0x80, which a shuffle turns into a zero.
    alignas(8) std::uint8_t indices[256][8];
};

constexpr KeepMaskTable makeKeepMaskTable() {
    KeepMaskTable table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned count = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((mask >> lane) & 1) {
                table.indices[mask][count++] = static_cast<std::uint8_t>(lane);
            }
        }
        for (unsigned j = count; j < 8; ++j) {
            table.indices[mask][j] = 0x80;
        }
    }
    return table;
}

inline constexpr KeepMaskTable kKeepMask = makeKeepMaskTable();

}  // namespace engine::kernels
