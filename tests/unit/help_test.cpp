// The help screen: its text, its colours, and the view put back after it.
#include "tarnwick/ui/help.h"

#include "tarnwick/ui/view.h"
#include "tarnwick/sys/faults.h"
#include "view_fixture.h"

namespace {

using kit::Cell;

// The help as shown while it waits for its key: the picture before the last read.
const kit::Screen& help_picture(const ScriptedDisplay& d) { return d.shown[d.shown.size() - 2]; }

// Takes window positions and adds the window's origin, row 3 and column 8, so window (8, 21) is
// screen cell (11, 29). The ASSERT leaves only this helper at the first wrong cell; the calling
// test goes on with its next check.
void expect_text(const kit::Screen& s, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Cell& c = s.at(row + 3, col + 8 + static_cast<int>(i));
    ASSERT_EQ(c, (Cell{static_cast<std::uint8_t>(text[i]), attr}))
        << "window row " << row << " col " << col + i;
  }
}

TEST_F(ViewTest, HelpShowsEverySegmentInItsPlaceAndColour) {
  numbered_lines(100);
  view({kit::PC_ALT_H, 'q'});
  const kit::Screen& s = help_picture(run.display);
  struct Segment {
    int row, col;
    std::string text;
    std::uint8_t attr;
  } segments[] = {
      {8, 0, "  Use your arrow up (", 0x0B},   {8, 21, "\x18", 0x4E},
      {8, 22, ") and arrow down (", 0x0B},     {8, 40, "\x19", 0x4E},
      {8, 41, ") keys to scroll up ", 0x0B},
      {9, 0, "  and down through the log a line at a time.", 0x0B},
      {11, 0, "  Use your ", 0x0B},            {11, 11, "PgUp", 0x4E},
      {11, 15, " and ", 0x0B},                 {11, 20, "PgDn", 0x4E},
      {11, 24, " keys to page through the log.", 0x0B},
      {13, 0, "  Use your ", 0x0B},            {13, 11, "HOME", 0x4E},
      {13, 15, " and ", 0x0B},                 {13, 20, "END", 0x4E},
      {13, 23, " keys to go to the beginning or end.", 0x0B},
      {15, 0, "  ", 0x0B},                     {15, 2, "ALT-H", 0x4E},
      {15, 7, " displays this screen, ", 0x0B}, {15, 30, "ALT-X", 0x4E},
      {15, 35, " exits from the program.", 0x0B},
      {18, 0, "  Press any key to exit from help...", 0x0A},
  };
  // Segments on a row follow on from each other: the first on row 8 is 21 characters long, so the
  // arrow glyph is expected at column 21 and the text resumes at 22.
  for (const Segment& seg : segments) expect_text(s, seg.row, seg.col, seg.text, seg.attr);
  for (int r : {0, 2, 6, 7, 10, 12, 14, 16, 17})
    expect_text(s, r, 0, std::string(64, ' '), 0x0F);
  // The credit lines are centred: as many blanks before as the rule gives.
  for (int r : {1, 3, 4, 5}) {
    std::string text = row_text(s, r + 3, 8, 71);
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    ASSERT_NE(first, std::string::npos) << r;
    // last - first + 1 is the length of the text. The rule works from 63, not the window's 64
    // columns, and rounds down: 20 characters would get (63 - 20) / 2 = 21 blanks before them.
    EXPECT_EQ(first, (63 - (last - first + 1)) / 2) << r;
    EXPECT_EQ(s.at(r + 3, 8 + static_cast<int>(first)).attr, r == 1 ? 0x0F : 0x0E);
  }
}

TEST_F(ViewTest, HelpPutsTheScreenBackAndSwallowsItsKey) {
  numbered_lines(100);
  view({kit::PC_DOWN});
  // A copy, since the runs below draw on the same screen.
  const kit::Screen before = kit::screen();
  const int at = cur_line;

  run.restart();
  numbered_lines(100);
  view({kit::PC_DOWN, kit::PC_ALT_H, kit::PC_ALT_X});
  EXPECT_EQ(ended_with, -1) << "Alt-X on the help only closes it";
  EXPECT_EQ(kit::screen().cells, before.cells);
  EXPECT_EQ(cur_line, at);
  EXPECT_EQ(help_area, nullptr);

  run.restart();
  numbered_lines(100);
  // The second and fourth keys open the help, the third and fifth close it, and Up and Down cancel
  // out, which leaves the single Down of the first run. Had the closing Alt-H opened the help
  // again, Up would have been spent on closing it and the view would end a line off.
  view({kit::PC_DOWN, kit::PC_ALT_H, kit::PC_DOWN, kit::PC_ALT_H, kit::PC_ALT_H, kit::PC_UP, kit::PC_DOWN});
  EXPECT_EQ(kit::screen().cells, before.cells) << "the closing keys did nothing else";
}

TEST_F(ViewTest, HelpWithoutMemoryShowsTheNoticeAndLeavesTheWindowEmpty) {
  numbered_lines(100);
  draw_frame();
  kit::clear_window(0x0F);
  // Set after the frame is drawn, so only allocations from here on fail; returning 0 lets every
  // other operation through.
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::allocate ? ENOMEM : 0; });
  run.display.keys = {kit::PC_ALT_H, 'q'};
  run.display.shown.clear();
  try {
    // Once 'q' is used up the next read throws KeysRanOut, which ends the loop and leaves the
    // screen as it was for the checks.
    run_view();
  } catch (const KeysRanOut&) {
  }
  const kit::Screen& s = help_picture(run.display);
  expect_text(s, 5, 13, " Not enough memory for window save!! ", 0x4E);
  expect_text(s, 10, 7, "You should be able to redraw the screen with your", 0x0B);
  expect_text(s, 11, 16, "PageUp, PageDn, and arrow keys", 0x0B);
  expect_text(s, 0, 0, std::string(64, ' '), 0x0F);
  // The notice was checked in the recorded picture; this is the live screen after the key, with
  // each window row blank in 0x07.
  for (int r = 0; r < VIEW_ROWS; ++r) expect_text(kit::screen(), r, 0, std::string(64, ' '), 0x07);
  EXPECT_EQ(kit::screen().at(22, 32), (Cell{' ', 0x4E})) << "the key hint stays";
  EXPECT_EQ(kit::screen().at(23, 9).attr, 0x08) << "the shadow stays";
  EXPECT_EQ(cur_line, 80);
}

}  // namespace
