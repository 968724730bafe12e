// Output into the active window: centring, writing, wrapping, scrolling,
// and copies of the screen and of areas.
#include <gtest/gtest.h>

#include <utility>

#include "tarnwick/kit/area.h"
#include "tarnwick/kit/window.h"
#include "scripted_display.h"
#include "tarnwick/sys/faults.h"

using kit::Cell;
using kit::screen;

namespace {

// The log window: interior rows 3-21, columns 8-71.
class OutputTest : public ::testing::Test {
 protected:
  ScriptedRun run;
  void SetUp() override { kit::open_window(2, 7, 22, 72, 0, 0x71, 0x07); }
  // Takes window coordinates: (18, 63), the last cell inside the border, is screen cell (21, 71).
  static const Cell& cell(int row, int col) { return screen().at(row + 3, col + 8); }
  static kit::Window& window() { return *kit::active_window(); }
  static std::string row(int r) { return row_text(screen(), r + 3, 8, 71); }
};

// The expected columns are (63 - n) / 2 rounded down, with n the count of printable ASCII
// characters: 29 give 17, 33 give 15, none gives 31. In the third case n is 3, so its six glyphs
// start at column 30 and end at 35.
TEST_F(OutputTest, CentringCountsOnlyPrintableAscii) {
  struct Case {
    std::string text;
    int column;
  } cases[] = {
      {std::string(29, ' ') + "\n", 17},
      {"Seek error while loading buffer!!", 15},
      {"\x18\x19\x01" "abc", 30},           // bytes below 0x20 do not count
      {"\xC9\xCD\xBB" "abc", 30},           // nor do bytes from 0x80 up
      {std::string(63, 'x'), 0},
      {"", 31},
  };
  for (const Case& c : cases) {
    kit::clear_window(0x07);
    // No case expects column 50, so centring has to disregard where the cursor stood in the row.
    kit::window_goto(4, 50);
    ASSERT_EQ(kit::window_puts_centred(c.text.c_str()), 0) << c.text;
    // A leading blank looks like a cleared cell and would prove nothing about the column.
    const bool has_text = !c.text.empty() && c.text[0] != ' ';
    if (has_text) {
      EXPECT_EQ(cell(4, c.column).ch, static_cast<std::uint8_t>(c.text[0])) << c.text;
    }
    // A line feed takes the cursor off the row, so its column tells nothing about the text.
    if (c.text.empty() || c.text.back() != '\n') {
      EXPECT_EQ(window().col, c.column + static_cast<int>(c.text.size())) << c.text;
    }
  }
}

// The limit is one less than the row's 64 columns. A refused text writes no cell and leaves the
// cursor where it was.
TEST_F(OutputTest, CentringRefusesMoreThanSixtyThreeCharacters) {
  kit::window_goto(4, 5);
  const kit::Screen before = screen();
  EXPECT_EQ(kit::window_puts_centred(std::string(64, 'x').c_str()), -1);
  EXPECT_EQ(screen().cells, before.cells);
  EXPECT_EQ(window().col, 5);
}

TEST_F(OutputTest, LineFeedLeavesTheCursorAtColumnZeroOfTheNextRow) {
  kit::set_window_attr(0xCE);
  kit::window_goto(8, 1);
  kit::window_puts_centred(" Loading File... Please wait \n");
  EXPECT_EQ(row(8).substr(17, 29), " Loading File... Please wait ");
  EXPECT_EQ(cell(8, 17).attr, 0xCE);
  EXPECT_EQ(cell(8, 16).attr, 0x07);
  EXPECT_EQ(window().row, 9);
  EXPECT_EQ(window().col, 0);
}

TEST_F(OutputTest, WritingWrapsAtTheRightEdgeAndScrollsBelowTheBottom) {
  // Text, and a printf argument, which goes in a row at a time.
  const std::pair<const char*, void (*)(const char*)> writers[] = {
      {"text", [](const char* text) { kit::window_write(text); }},
      {"argument", [](const char* text) { kit::window_printf("%s", text); }},
  };
  for (const auto& [name, write] : writers) {
    kit::clear_window(0x07);
    kit::window_goto(18, 60);
    kit::set_window_attr(0x1E);
    write("abcdef");  // four on row 18, then row 19 is below: scroll
    EXPECT_EQ(row(17).substr(60), "abcd") << name;
    EXPECT_EQ(screen().at(20, 72).ch, 0xB3) << name << ": the border is left alone";
    EXPECT_EQ(row(18).substr(0, 2), "ef") << name;
    EXPECT_EQ(cell(18, 2), (Cell{' ', 0x1E})) << name << ": the opened row is in the current attribute";
    EXPECT_EQ(window().row, 18) << name;
    EXPECT_EQ(window().col, 2) << name;
  }
}

// The cursor may rest on row 19, one below the window; the scroll is put off until a glyph has to
// be written there. Further line feeds are not saved up, so "x" scrolls by one row only.
TEST_F(OutputTest, ALineBreakOnTheBottomRowDoesNotScroll) {
  kit::window_goto(18, 0);
  kit::window_write("last\r\n");
  EXPECT_EQ(row(18).substr(0, 4), "last");
  EXPECT_EQ(window().row, 19);
  kit::window_write("\n\n");
  EXPECT_EQ(window().row, 19) << "the cursor goes no further than just below";
  EXPECT_EQ(row(18).substr(0, 4), "last");
  kit::window_write("x");
  EXPECT_EQ(row(17).substr(0, 4), "last");
  EXPECT_EQ(row(18).substr(0, 1), "x");
}

TEST_F(OutputTest, PrintfWritesArgumentsAsGlyphs) {
  // A log line may hold any byte; only the format's own CR LF act.
  kit::window_goto(3, 0);
  // The argument's 12 bytes and the blank before them fill 13 cells of row 3, control bytes
  // included; the format's CR LF then moves to row 4.
  kit::window_printf(" %s\r\n", "a\nb\rc\x1b[2J\td\x07");
  EXPECT_EQ(row(3).substr(0, 13), std::string(" a\nb\rc\x1b[2J\td\x07"));
  EXPECT_EQ(window().row, 4);
  EXPECT_EQ(window().col, 0);
  kit::window_printf(" %s", "tail");
  EXPECT_EQ(row(4).substr(0, 5), " tail");
  EXPECT_EQ(window().col, 5);
}

TEST_F(OutputTest, ScrollingOpensARowAtTheBottomOrAtTheTop) {
  for (int r = 0; r < 19; ++r) {
    kit::window_goto(r, 0);
    kit::window_write(std::to_string(r).c_str());
  }
  kit::set_window_attr(0x0C);
  // The model notes each time its rows move, so that a presenter looks for a scroll.
  const std::uint32_t moves = screen().row_moves;
  // Rows 1-18 move up by one and row 18 is opened. The second call, with (1, 0, 0), moves rows
  // 0-17 down and opens row 0, so "1" and "18" end up where they began while "0" is gone.
  kit::scroll_window_line(1, 18, 1);
  EXPECT_NE(screen().row_moves, moves) << "rows moved up";
  EXPECT_EQ(row(0).substr(0, 1), "1");
  EXPECT_EQ(row(17).substr(0, 2), "18");
  EXPECT_EQ(row(18), std::string(64, ' '));
  EXPECT_EQ(cell(18, 0).attr, 0x0C);
  EXPECT_EQ(screen().at(2, 8).ch, 0xC4) << "the border does not move";

  kit::set_window_attr(0x0A);
  const std::uint32_t up_moves = screen().row_moves;
  kit::scroll_window_line(1, 0, 0);
  EXPECT_NE(screen().row_moves, up_moves) << "rows moved down";
  EXPECT_EQ(row(0), std::string(64, ' '));
  EXPECT_EQ(cell(0, 63).attr, 0x0A);
  EXPECT_EQ(row(1).substr(0, 1), "1");
  EXPECT_EQ(row(18).substr(0, 2), "18");
  EXPECT_EQ(screen().at(22, 8).ch, 0xC4);
}

TEST_F(OutputTest, ClearAndGoto) {
  kit::set_window_attr(0xCE);
  kit::window_goto(5, 5);
  // Row 19, which a line feed can reach, is refused here. A refused move returns -1 and leaves the
  // cursor alone.
  EXPECT_EQ(kit::window_goto(19, 0), -1);
  EXPECT_EQ(kit::window_goto(0, 64), -1);
  EXPECT_EQ(window().row, 5);
  kit::clear_window(0x0F);
  EXPECT_EQ(cell(0, 0), (Cell{' ', 0x0F}));
  EXPECT_EQ(cell(18, 63), (Cell{' ', 0x0F}));
  EXPECT_EQ(window().text_attr, 0xCE) << "clearing keeps the text attribute";
  EXPECT_EQ(screen().cursor_row, 3);
  EXPECT_EQ(screen().cursor_col, 8);
}

TEST_F(OutputTest, ClearingAWindowWhoseBordersMeetLeavesThem) {
  kit::open_window(10, 20, 11, 40, 0, 0x71, 0x07);
  const kit::Screen before = screen();
  kit::clear_window(0x4E);
  EXPECT_EQ(screen().cells, before.cells);
}

TEST_F(OutputTest, AreaAndScreenCopiesPutCellsBack) {
  kit::window_write("before");
  const kit::Screen before = screen();
  kit::AreaCopy* area = kit::save_area(2, 7, 22, 72);
  ASSERT_NE(area, nullptr);
  // 21 rows by 66 columns, border included.
  EXPECT_EQ(area->cells.size(), 1386u);
  kit::ScreenCopy* whole = kit::save_screen();
  ASSERT_NE(whole, nullptr);
  kit::clear_window(0x4E);
  // A mark outside the area, which restore_area must leave; it is taken out again before whole
  // screens are compared.
  screen().at(0, 0) = Cell{'!', 0x4F};
  kit::restore_area(area);
  EXPECT_EQ(screen().at(0, 0), (Cell{'!', 0x4F})) << "outside the area";
  screen().at(0, 0) = before.at(0, 0);
  EXPECT_EQ(screen().cells, before.cells);
  kit::clear_window(0x4E);
  kit::restore_screen(whole);
  EXPECT_EQ(screen().cells, before.cells);
  EXPECT_EQ(kit::restore_area(nullptr), -1);

  // With allocation failing, both copies report it by a null pointer, which restore_area answers
  // with -1.
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::allocate ? ENOMEM : 0; });
  EXPECT_EQ(kit::save_area(2, 7, 22, 72), nullptr);
  EXPECT_EQ(kit::save_screen(), nullptr);
}

}  // namespace
