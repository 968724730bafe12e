// What a terminal showed: 80 x 25 cells, each a glyph and its PC colours.
#pragma once

#include <array>
#include <cstdint>

namespace shot {

inline constexpr int ROWS = 25;
inline constexpr int COLS = 80;

struct ShotCell {
  char32_t glyph = U' ';
  std::uint8_t fg = 7;  // PC colour 0-15
  std::uint8_t bg = 0;  // PC colour 0-15
};

using CellGrid = std::array<std::array<ShotCell, COLS>, ROWS>;

}  // namespace shot
