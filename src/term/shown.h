// A record of what the terminal shows: each cell's glyph and look, the pen
// the next character is drawn with, the cursor, and the scroll region and
// margins set on it. The painter sends only what differs from this record.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "attributes.h"
#include "coords.h"

namespace term {

// With no default values, a cell is trivial: a record is copied as bytes, not cell by cell.
struct ShownCell {
  std::uint16_t glyph;  // a CP437 byte, canonical for its glyph; wide, so that rows compare as bytes
  Look look;
  // As one word: a row is scanned cell by cell, and two compares and a
  // branch a cell cost twice what one does.
  bool operator==(const ShownCell& other) const {
    return std::bit_cast<std::uint32_t>(*this) == std::bit_cast<std::uint32_t>(other);
  }
};
static_assert(sizeof(ShownCell) == 4 && std::is_trivial_v<ShownCell>);
// What the record holds where it knows nothing.
constexpr ShownCell UNKNOWN_CELL{' ', UNKNOWN_LOOK};

// Where the cursor stands. After a character in the last column it may be
// held there until the next one (wrap_held): only a carriage return or an
// absolute move is then sure to take it where the record says.
struct CursorPlace {
  Row row;
  Col col;
  bool known = false;
  bool wrap_held = false;
};

struct Shown {
  Row rows;
  Col cols;
  std::vector<ShownCell> cells;  // unknown everywhere until the first picture
  Look pen = UNKNOWN_LOOK;
  int line_drawing = -1;  // the line-drawing set: 1 on, 0 off, -1 unknown
  CursorPlace cursor;
  int cursor_visible = -1;  // -1 unknown
  Span<Row> region;         // the scroll region, unset: the whole screen
  bool margin_mode = false;  // left and right margins enabled
  Span<Col> margins;        // the left and right margins, when enabled
  bool must_clear = true;   // what is on the terminal is not known at all

  // Nothing known, at this size: after start-up, a resize, a resume.
  void forget(Row new_rows, Col new_cols);
  ShownCell& at(Row row, Col col) { return cells[static_cast<std::size_t>(row.n * cols.n + col.n)]; }
  const ShownCell& at(Row row, Col col) const { return cells[static_cast<std::size_t>(row.n * cols.n + col.n)]; }
  // The row's cells, by column number.
  const ShownCell* row_start(Row row) const { return &cells[static_cast<std::size_t>(row.n * cols.n)]; }
  ShownCell* row_start(Row row) { return &cells[static_cast<std::size_t>(row.n * cols.n)]; }
};

}  // namespace term
