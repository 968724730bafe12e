#include "shown.h"

namespace term {

// Out of line, and built for speed: the fill of every cell is a plain loop
// of word stores here, where the start-up code built for size would make
// it a loop that loads the cell again for each store.
void Shown::forget(Row new_rows, Col new_cols) {
  rows = new_rows;
  cols = new_cols;
  cells.assign(static_cast<std::size_t>(rows.n * cols.n), UNKNOWN_CELL);
  pen = UNKNOWN_LOOK;
  line_drawing = -1;
  cursor = {};
  cursor_visible = -1;
  region = {};
  margin_mode = false;
  margins = {};
  must_clear = true;
}

}  // namespace term
