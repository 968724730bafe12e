// PC text attributes in the colour numbers of an ANSI terminal.
#pragma once

#include <cstdint>

namespace term {

struct AnsiColours {
  int foreground = 7;  // 0-15
  int background = 0;  // 0-7: a PC attribute has only the base colours behind the text
  bool blink = false;
  bool operator==(const AnsiColours&) const = default;
};

// The ANSI number of a PC colour 0-15. The PC counts blue-green-red from
// bit 0, ANSI red-green-blue, so red and blue trade places.
int ansi_colour(int pc_colour);

// An attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
AnsiColours ansi_colours(std::uint8_t attr);

}  // namespace term
