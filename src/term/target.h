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
  int rows = 0, cols = 0;
  std::vector<ShownCell> cells;
  // For each row, the columns that changed since the painter last took the
  // target in; unset where nothing did.
  std::vector<Span> changed;
  // Whether rows may have moved since the painter last took the target in:
  // false only where the model says that none did.
  bool may_scroll = true;
  bool cursor_visible = false;
  int cursor_row = 0, cursor_col = 0;  // where a visible cursor goes
  int park_row = 0, park_col = 0;      // where a cursor that cannot hide waits
  const ShownCell& at(int row, int col) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
  const ShownCell* row_start(int row) const { return &cells[static_cast<std::size_t>(row * cols)]; }
  // Whether a row is the same in the record.
  bool row_shown(const Shown& shown, int row) const {
    return std::memcmp(row_start(row), shown.row_start(row), static_cast<std::size_t>(cols) * sizeof(ShownCell)) == 0;
  }
  void note_changed(int row, int from, int to) {
    Span& span = changed[static_cast<std::size_t>(row)];
    span = span.set() ? Span{std::min(span.first, from), std::max(span.last, to)} : Span{from, to};
  }
};

// Where the 80 x 25 model stands on a terminal of this size: centred in a
// larger one, from the top left in one the same size or smaller.
struct Placement {
  int row = 0, col = 0;
};
Placement place_model(int rows, int cols);

// The model on a terminal of `rows` x `cols`, the rest blank in the
// terminal's own colours.
// Fills `t`; with `before`, the model `t` was made from last, only the cells
// of the model that changed since, and `before` is made the same as `model`.
void make_target(Target& t, const kit::Screen& model, int rows, int cols, const GlyphTable& glyphs,
                 const Attributes& attributes, kit::Screen* before = nullptr);

}  // namespace term
