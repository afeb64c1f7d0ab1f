// Page text: a body's bytes decoded with code page 936 and stripped of blanks. The marker cut that
// takes a result out of it is marker_cut.h. Plain C++20; no Qt.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Decodes bytes with Windows code page 936, whatever character set a server declares:
// 0x00-0x7F as themselves, 0x80 -> U+20AC, 0xFF -> U+F8F5, a lead byte 0x81-0xFE with a trail
// byte 0x40-0x7E or 0x80-0xFE -> the pair's character ("?" when the pair has none), a lead byte
// before any other byte -> "?" and that byte is decoded afresh, a lead byte at the end -> "?".
// One character at a time: the plain form that the fast one-pass decoder is checked against.
std::u16string decodeCp936(std::string_view bytes);

// Removes every U+0020, U+000D, U+000A, U+0009 and U+F8F5 from `s` in place and returns it.
// One character at a time, like decodeCp936.
std::u16string& stripBlanks(std::u16string& s);

// stripBlanks(decodeCp936(bytes)) in one pass over the bytes, without the text in between, on the
// fastest kernels the processor runs. fetchPage uses it.
std::u16string decodeCp936Stripped(std::string_view bytes);

}  // namespace engine
