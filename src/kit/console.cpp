#include "tarnwick/kit/console.h"

#include <algorithm>

#include "tarnwick/kit/screen.h"
#include "state.h"

namespace kit {

void console_write(const char* text) {
  Screen& s = screen();
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') {
      s.cursor_col = 0;
    } else if (*p == '\n') {
      if (s.cursor_row == SCREEN_ROWS - 1) {
        // The copy runs forward, so overlapping rows are read before they are overwritten.
        std::copy(s.cells.begin() + SCREEN_COLS, s.cells.end(), s.cells.begin());
        std::fill(s.cells.end() - SCREEN_COLS, s.cells.end(), Cell{});
      } else {
        ++s.cursor_row;
      }
    } else {
      s.at(s.cursor_row, s.cursor_col) =
          Cell{static_cast<std::uint8_t>(*p), s.at(s.cursor_row, s.cursor_col).attr};
      if (++s.cursor_col == SCREEN_COLS) {
        s.cursor_col = 0;
        // A full last row does not scroll: the cursor returns to column 0 and further text
        // overwrites that row.
        if (s.cursor_row < SCREEN_ROWS - 1) ++s.cursor_row;
      }
    }
  }
}

void console_clear() {
  Screen& s = screen();
  s.cells.fill(Cell{' ', kit_state().clear_attr});
  s.cursor_row = 0;
  s.cursor_col = 0;
}

void cursor_hide() { screen().cursor_shape = CursorShape::hidden; }

void cursor_normal() { screen().cursor_shape = CursorShape::normal; }

}  // namespace kit
