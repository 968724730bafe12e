/*
 * Builds readable UTF-8 from screen bytes, and escaped text from raw terminal output, one byte at
 * a time.
 */
#include "cp437_text.h"

#include <cstdint>
#include <cstdio>

#include "kit/cp437.h"

namespace e2e {

// The size of the code point picks one to four bytes, with six bits in each byte after the first:
// U+2550 becomes E2 95 90.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  for (const char byte : cp437) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    append_utf8(out, kit::cp437_to_unicode(static_cast<std::uint8_t>(byte)));
  }
  return out;
}

std::string printable(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\\') {
      // Doubled, so that a real backslash cannot be taken for an escape.
      out += "\\\\";
    } else if (b < 0x20 || b == 0x7F) {
      // Room for the backslash, the x, two digits and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 glyphs readable.
      out += static_cast<char>(b);
    }
  }
  return out;
}

}  // namespace e2e
