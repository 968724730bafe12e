// The PC's character set as Unicode, both ways.
#pragma once

#include <cstdint>

namespace kit {

// The glyph of a CP437 byte; 0x00 is shown as a space, like 0x20.
char32_t cp437_to_unicode(std::uint8_t byte);
// The CP437 byte whose glyph is `c`, or -1. A space gives 0x20.
int unicode_to_cp437(char32_t c);

}  // namespace kit
