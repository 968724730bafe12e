// The console on the model: writing straight at the hardware cursor, and
// the clear in the attribute that start-up found under the cursor.
#include "tarnwick/kit/console.h"

#include <gtest/gtest.h>

#include "tarnwick/kit/init.h"
#include "scripted_display.h"

namespace {

using kit::Cell;
using kit::screen;

// Drives the console through the shared model screen: a test places the cursor and some cells,
// makes the call, then compares cells and cursor. Writing takes its position from the screen and
// moves it on, so restart separates one scenario from the next. The clear depends on an earlier
// TcxlInit call, which picks up the attribute to use.
TEST(ConsoleTest, WritesAtTheCursorAndScrollsOnTheLastRow) {
  ScriptedRun run;
  struct Case {
    const char* name;
    int row, col;  // the cursor before
    const char* text;
    int row_after, col_after;
  } cases[] = {
      {"CR goes to column 0 and LF one row down", 5, 10, "ab\r\n\n", 7, 0},
      {"a character in the last column wraps to the next row", 3, 78, "xyz", 4, 1},
      {"the last cell wraps to column 0 of the same row", 24, 79, "q", 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.restart();
    screen().cursor_row = c.row;
    screen().cursor_col = c.col;
    // For "xyz" from (3, 78), x and y fill columns 78 and 79, the cursor wraps to (4, 0), and z
    // leaves it at (4, 1).
    kit::console_write(c.text);
    EXPECT_EQ(screen().cursor_row, c.row_after);
    EXPECT_EQ(screen().cursor_col, c.col_after);
  }

  run.restart();
  screen().at(24, 0) = Cell{'L', 0x1F};
  screen().at(1, 0) = Cell{'T', 0x1F};
  screen().cursor_row = 24;
  kit::console_write("\n");
  EXPECT_EQ(screen().at(23, 0), (Cell{'L', 0x1F})) << "the screen moved up a row";
  EXPECT_EQ(screen().at(0, 0), (Cell{'T', 0x1F}));
  EXPECT_EQ(screen().at(24, 0), Cell{}) << "the new last row is blank";
  EXPECT_EQ(screen().cursor_row, 24);

  run.restart();
  screen().at(0, 0) = Cell{'A', 0x4E};
  // No cursor is set here, so the checks rely on restart leaving it at (0, 0).
  kit::console_write("\x1b\x07z");
  EXPECT_EQ(screen().at(0, 0), (Cell{0x1B, 0x4E})) << "a character keeps the cell's attribute";
  EXPECT_EQ(screen().at(0, 1).ch, 0x07) << "nothing but CR and LF acts";
}

TEST(ConsoleTest, ClearUsesTheStartUpAttributeWithoutBlink) {
  ScriptedRun run;
  screen().cursor_row = 4;
  screen().cursor_col = 9;
  screen().at(4, 9).attr = 0x9E;  // blinking yellow on blue
  kit::TcxlInit();
  // A clear that looked under the cursor only now would find 0x07. The expected 0x1E is the
  // earlier 0x9E without its blink bit, 0x80.
  screen().at(4, 9).attr = 0x07;
  kit::console_clear();
  for (const Cell& cell : screen().cells) ASSERT_EQ(cell, (Cell{' ', 0x1E}));
  EXPECT_EQ(screen().cursor_row, 0);
  EXPECT_EQ(screen().cursor_col, 0);
}

}  // namespace
