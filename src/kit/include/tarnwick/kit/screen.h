// The PC text screen as plain data: 80 x 25 cells of a CP437 character and
// a PC attribute, and the hardware cursor. Every kit operation works on this
// model; the presenter only copies it to the terminal.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

namespace kit {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

// The attribute of a blank PC screen: light grey on black.
constexpr std::uint8_t BLANK_ATTR = 0x07;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = BLANK_ATTR;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { normal, hidden };

struct Screen {
  using Cells = std::array<Cell, SCREEN_ROWS * SCREEN_COLS>;
  Cells cells{};
  int cursor_row = 0;
  int cursor_col = 0;
  CursorShape cursor_shape = CursorShape::normal;
  // Counts the times rows of a window moved by one within it: a presenter
  // looks for rows that moved only in a picture where this changed.
  std::uint32_t row_moves = 0;

  // A column past the last would be the next row's first cell: never meant.
  Cell& at(int row, int col) {
    assert(contains(row, col));
    return cells[static_cast<std::size_t>(row * SCREEN_COLS + col)];
  }
  const Cell& at(int row, int col) const {
    assert(contains(row, col));
    return cells[static_cast<std::size_t>(row * SCREEN_COLS + col)];
  }
  static bool contains(int row, int col) {
    return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS;
  }
};

// The one screen of the run; blank at first.
Screen& screen();

// A blank screen: spaces in BLANK_ATTR, cursor at 0, 0 in its normal shape.
void blank_screen(Screen& s);

}  // namespace kit
