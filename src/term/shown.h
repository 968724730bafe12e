// A record of what the terminal shows: each cell's glyph and look, the pen
// the next character is drawn with, the cursor, and the scroll region and
// margins set on it. The painter sends only what differs from this record.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "attributes.h"

namespace term {

struct ShownCell {
  std::uint16_t glyph = ' ';  // a CP437 byte, canonical for its glyph; wide, so that rows compare as bytes
  Look look = UNKNOWN_LOOK;
  // As one word: a row is scanned cell by cell, and two compares and a
  // branch a cell cost twice what one does.
  bool operator==(const ShownCell& other) const {
    return std::bit_cast<std::uint32_t>(*this) == std::bit_cast<std::uint32_t>(other);
  }
};
static_assert(sizeof(ShownCell) == 4);

// Where the cursor stands. After a character in the last column it may be
// held there until the next one (wrap_held): only a carriage return or an
// absolute move is then sure to take it where the record says.
struct CursorPlace {
  int row = 0, col = 0;
  bool known = false;
  bool wrap_held = false;
};

// Rows or columns from `first` to `last`; `first` < 0 when unset.
struct Span {
  int first = -1, last = -1;
  bool set() const { return first >= 0; }
  bool contains(int n) const { return n >= first && n <= last; }
  bool operator==(const Span&) const = default;
};

struct Shown {
  int rows = 0, cols = 0;
  std::vector<ShownCell> cells;  // unknown everywhere until the first picture
  Look pen = UNKNOWN_LOOK;
  int line_drawing = -1;  // the line-drawing set: 1 on, 0 off, -1 unknown
  CursorPlace cursor;
  int cursor_visible = -1;  // -1 unknown
  Span region;              // the scroll region, unset: the whole screen
  bool margin_mode = false;  // left and right margins enabled
  Span margins;             // the left and right margins, when enabled
  bool must_clear = true;   // what is on the terminal is not known at all

  // Nothing known, at this size: after start-up, a resize, a resume.
  void forget(int new_rows, int new_cols) {
    rows = new_rows;
    cols = new_cols;
    cells.assign(static_cast<std::size_t>(rows * cols), ShownCell{});
    pen = UNKNOWN_LOOK;
    line_drawing = -1;
    cursor = {};
    cursor_visible = -1;
    region = {};
    margin_mode = false;
    margins = {};
    must_clear = true;
  }
  ShownCell& at(int row, int col) { return cells[static_cast<std::size_t>(row * cols + col)]; }
  const ShownCell* row_start(int row) const { return &cells[static_cast<std::size_t>(row * cols)]; }
  const ShownCell& at(int row, int col) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

}  // namespace term
