// The code page 936 pair table: the character of every lead/trail byte pair.
#pragma once

namespace engine::cp936 {

inline constexpr int kLeadFirst = 0x81;  // lead bytes are 0x81..0xFE
inline constexpr int kLeadCount = 126;
inline constexpr int kTrailFirst = 0x40;  // trail bytes are 0x40..0x7E and 0x80..0xFE
inline constexpr int kTrailSpan = 192;    // one slot per byte 0x40..0xFF

// kPairs[lead - kLeadFirst][trail - kTrailFirst] is the pair's character, or u'?' when the pair
// has none. The slots of 0x7F and 0xFF, which are no trail bytes, hold 0 and are never read.
extern const char16_t kPairs[kLeadCount][kTrailSpan];

}  // namespace engine::cp936
