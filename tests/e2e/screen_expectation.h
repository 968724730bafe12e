// What a test expects of some of the screen's cells, and the readable differences.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vterm_screen.h"

namespace e2e {

// A cell whose character, or whose attribute, does not matter.
inline constexpr int ANY_CHAR = -1;
inline constexpr int ANY_ATTR = -1;

// Screen rows and columns, both ends included.
struct Rect {
  int top, left, bottom, right;
};

// Where the 80 x 25 picture stands on a terminal of another size.
struct Origin {
  int row = 0, col = 0;
};

struct Mismatch {
  int row, col;
  std::string description;  // "row 0 col 11: got ... want ..."
};

class ScreenExpectation {
 public:
  ScreenExpectation& cell(int row, int col, int ch, int attr);
  ScreenExpectation& fill(Rect rect, int ch, int attr);
  // CP437 text from (row, col) rightwards, one cell a byte.
  ScreenExpectation& text(int row, int col, std::string_view cp437, int attr);
  // Stop caring about these cells.
  ScreenExpectation& ignore(Rect rect);

  bool matches(const VtermScreen& screen, Origin origin = {}) const { return mismatches(screen, origin).empty(); }
  // Each cell that differs, in reading order; rows and columns are the picture's own.
  std::vector<Mismatch> mismatches(const VtermScreen& screen, Origin origin = {}) const;

 private:
  struct Expected {
    int ch;
    int attr;
  };
  std::array<std::optional<Expected>, SCREEN_ROWS * SCREEN_COLS> cells_;
};

// Every cell of the 80 x 25 picture as it is on the screen now, from `origin`.
ScreenExpectation screen_as_it_is(const VtermScreen& screen, Origin origin = {});

// Succeeds when every expected cell is on the screen; else lists the differences and the screen.
::testing::AssertionResult screen_matches(const VtermScreen& screen, const ScreenExpectation& expected,
                                          Origin origin = {});

}  // namespace e2e
