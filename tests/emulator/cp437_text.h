// CP437 and raw terminal bytes made readable.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

void append_utf8(std::string& out, char32_t c);
// The code points of a UTF-8 string; a broken sequence gives U+FFFD.
std::u32string utf8_code_points(std::string_view utf8);

// The PC's glyph for a CP437 byte, from the tests' own table: 0x00 is a blank like 0x20.
char32_t cp437_glyph(unsigned char byte);
// The CP437 byte that shows `glyph`, or -1; a blank gives 0x20.
int cp437_byte(char32_t glyph);

// A CP437 byte string as UTF-8, one glyph a byte.
std::string cp437_to_utf8(std::string_view cp437);
// Bytes with control characters escaped (\x1b, \r, \n), for messages.
std::string printable(std::string_view bytes);

}  // namespace e2e
