// Code page 936 decoding by ICU's converter "windows-936-2000", the source of the pair table.
//
// ICU and the decoding rules differ in one way only: where the rules give "?" (a lead byte before
// a byte that cannot follow it, or at the end of the input), ICU calls its substitution callback.
// By default that writes U+FFFD for such illegal input and would write U+001A for an unmapped
// pair. The callback here writes "?" itself instead of those characters being replaced
// afterwards: a real byte 0x1A decodes to U+001A and must stay so. With that, ICU agrees with the
// rules on every input tried: it also leaves the byte after a lone lead unconsumed (0x7F, 0xFF,
// 0x00 and ASCII alike), maps 0x80 to U+20AC and 0xFF to U+F8F5, and gives no pair of the table
// an unmapped or illegal reading.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace oracles {

class IcuCp936 {
  public:
    // Throws std::runtime_error when ICU lacks the converter or refuses the callback.
    IcuCp936();

    // Throws std::runtime_error when ICU reports an error.
    std::u16string decode(std::string_view bytes);

    // How many "?" the callback has written since the converter was opened.
    int substitutions() const { return substitutions_; }

  private:
    struct Closer {
        void operator()(UConverter* converter) const;
    };
    std::unique_ptr<UConverter, Closer> converter_;
    int substitutions_ = 0;
};

}  // namespace oracles
