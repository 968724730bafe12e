// The picture the terminal should show: the model in the terminal's own
// cells and size, placed as the window allows, with the spans of each row
// that changed since it was last taken in.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "tarnwick/kit/screen.h"
#include "attributes.h"
#include "glyphs.h"
#include "shown.h"

namespace term {

// The picture in the terminal's own cells and size.
struct Target {
  Row rows;
  Col cols;
  std::vector<ShownCell> cells;
  // For each row, the columns that changed since the painter last took the
  // target in; unset where nothing did.
  std::vector<Span<Col>> changed;
  // Whether rows may have moved since the painter last took the target in:
  // false only where the model says that none did.
  bool may_scroll = true;
  bool cursor_visible = false;
  Place cursor;  // where a visible cursor goes
  Place park;    // where a cursor that cannot hide waits
  // Whether the terminal's cursor waits at park: where it can hide, park is
  // not looked for.
  bool cursor_parks = true;
  const ShownCell& at(Row row, Col col) const { return cells[static_cast<std::size_t>(row.n * cols.n + col.n)]; }
  // The row's cells, by column number.
  const ShownCell* row_start(Row row) const { return &cells[static_cast<std::size_t>(row.n * cols.n)]; }
  // Whether a row is the same in the record.
  bool row_shown(const Shown& shown, Row row) const {
    return std::memcmp(row_start(row), shown.row_start(row), static_cast<std::size_t>(cols.n) * sizeof(ShownCell)) == 0;
  }
  // Widens the span of `row` that changed to take in `from` to `to`.
  void note_changed(Row row, Col from, Col to) {
    Span<Col>& span = changed[static_cast<std::size_t>(row.n)];
    span = span.set() ? Span<Col>{std::min(span.first, from), std::max(span.last, to)} : Span<Col>{from, to};
  }
};

// Where the 80 x 25 model stands on a terminal of this size: centred in a
// larger one, from the top left in one the same size or smaller.
Place place_model(Row rows, Col cols);

// The model on a terminal of `rows` x `cols`, the rest blank in the
// terminal's own colours.
// Fills `t`; with `before`, the model `t` was made from last, only the cells
// of the model that changed since, and `before` is made the same as `model`.
void make_target(Target& t, const kit::Screen& model, Row rows, Col cols, const GlyphTable& glyphs,
                 const Attributes& attributes, kit::Screen* before = nullptr);

}  // namespace term
