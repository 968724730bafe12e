#include "colours.h"

#include <array>

namespace term {
namespace {

// black, blue, green, cyan, red, magenta, brown, light grey; the bright
// half (8-15) is the same list with 8 added.
constexpr std::array<int, 8> ANSI_OF_PC = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int ansi_colour(int pc_colour) {
  return ANSI_OF_PC[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8);
}

AnsiColours ansi_colours(std::uint8_t attr) {
  return AnsiColours{ansi_colour(attr & 0x0F), ansi_colour((attr >> 4) & 0x07),
                     (attr & 0x80) != 0};
}

}  // namespace term
