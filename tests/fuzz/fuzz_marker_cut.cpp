// The marker cut with any content and any markers: the result must be exactly the piece that the
// reference cut (tests/oracles/reference_cut.h) finds, and every input, however repetitive, must
// finish in linear time (a quadratic search trips libFuzzer's -timeout on the tiled inputs below).
//
// Input layout:
//   byte 0   bit 0: units are UTF-16LE pairs (otherwise one byte is one unit);
//            bits 1-4: the content is doubled this many times (at most kMaxContent units);
//            bit 5: doubling is on (so that half the inputs stay small and quick)
//   byte 1   length of the start marker in units
//   byte 2   length of the end marker in units
//   byte 3   low nibble / high nibble: doublings of the start / end marker when bit 5 of byte 0
//            is set (at most kMaxMarker units); a marker's last unit is kept out of the doubling,
//            so "ab" grows to "aaaa...ab", the classic worst case of a naive search
//   then the start marker's units, the end marker's units, and the rest is the content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "engine/text/marker_cut.h"
#include "tests/fuzz/fuzz_failure.h"
#include "tests/oracles/reference_cut.h"

namespace {

constexpr std::size_t kMaxContent = std::size_t{1} << 18;
constexpr std::size_t kMaxMarker = std::size_t{1} << 16;

class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size, bool wide)
        : data_(data), size_(size), wide_(wide) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::u16string units(std::size_t count) {
        std::u16string out;
        while (out.size() < count && at_ + (wide_ ? 1 : 0) < size_) {
            if (wide_) {
                out += static_cast<char16_t>(data_[at_] | (data_[at_ + 1] << 8));
                at_ += 2;
            } else {
                out += static_cast<char16_t>(data_[at_++]);
            }
        }
        return out;
    }

    std::u16string rest() { return units(size_); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool wide_;
    std::size_t at_ = 0;
};

std::u16string doubled(std::u16string text, unsigned times, std::size_t limit) {
    for (unsigned k = 0; k < times && !text.empty() && text.size() < limit; ++k) {
        text += text;
    }
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

std::u16string doubledMarker(std::u16string marker, unsigned times) {
    if (marker.size() < 2) {
        return marker;
    }
    const char16_t last = marker.back();
    marker.pop_back();
    marker = doubled(std::move(marker), times, kMaxMarker - 1);
    marker += last;
    return marker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    Reader reader(data + 1, size - 1, (flags & 1) != 0);
    const std::size_t startLength = reader.byte();
    const std::size_t endLength = reader.byte();
    const bool doubling = (flags & 0x20) != 0;
    const std::uint8_t markerByte = reader.byte();
    const unsigned startDoublings = doubling ? markerByte & 15 : 0;
    const unsigned endDoublings = doubling ? markerByte >> 4 : 0;
    const std::u16string start = doubledMarker(reader.units(startLength), startDoublings);
    const std::u16string end = doubledMarker(reader.units(endLength), endDoublings);
    const std::u16string content =
        doubled(reader.rest(), doubling ? (flags >> 1) & 15u : 0u, kMaxContent);

    const std::u16string cut = engine::cutBetweenMarkers(content, start, end).text;
    const std::u16string expected = oracles::referenceCut(content, start, end);
    if (cut != expected) {
        fuzz::printUnits("content", std::u16string_view(content));
        fuzz::printUnits("start", std::u16string_view(start));
        fuzz::printUnits("end", std::u16string_view(end));
        fuzz::printUnits("cut", std::u16string_view(cut));
        fuzz::printUnits("expected", std::u16string_view(expected));
        fuzz::fail("the cut gave another piece than the reference cut");
    }
    return 0;
}
