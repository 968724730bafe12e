// CP437 and raw terminal bytes made readable.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

void append_utf8(std::string& out, char32_t c);
// A CP437 byte string as UTF-8, one glyph a byte.
std::string cp437_to_utf8(std::string_view cp437);
// Bytes with control characters escaped (\x1b, \r, \n), for messages.
std::string printable(std::string_view bytes);

}  // namespace e2e
