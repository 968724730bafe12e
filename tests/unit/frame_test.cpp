// The screen after the frame is drawn, cell for cell.
#include <gtest/gtest.h>

#include "tarnwick/kit/window.h"
#include "program_run.h"
#include "tarnwick/ui/frame.h"

using kit::Cell;

namespace {

// The frame as a user sees it, written out from its description rather than
// from the kit's drawing code.
kit::Screen expected_frame() {
  kit::Screen s;
  // Both ends of each range are included, so fill(0, 24, 0, 79, ...) covers all 25 rows and 80
  // columns. Later calls overwrite earlier ones, so the order below matters: background, borders,
  // then the text that lies on them.
  auto fill = [&](int r0, int r1, int c0, int c1, std::uint8_t ch, std::uint8_t attr) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) s.at(r, c) = Cell{ch, attr};
  };
  auto text = [&](int r, int c0, const std::string& t, std::uint8_t attr) {
    for (std::size_t i = 0; i < t.size(); ++i)
      s.at(r, c0 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(t[i]), attr};
  };
  fill(0, 24, 0, 79, ' ', 0x1F);
  fill(0, 0, 1, 78, 0xCD, 0x1F);
  fill(24, 24, 1, 78, 0xCD, 0x1F);
  fill(1, 23, 0, 0, 0xBA, 0x1F);
  fill(1, 23, 79, 79, 0xBA, 0x1F);
  s.at(0, 0) = {0xC9, 0x1F};
  s.at(0, 79) = {0xBB, 0x1F};
  s.at(24, 0) = {0xC8, 0x1F};
  s.at(24, 79) = {0xBC, 0x1F};
  text(0, 11, " -=- Tarnwick v1.1 PCBoard 14.5A Caller Log Viewer -=- ", 0x1E);
  text(24, 20, " Copyright (C) 2026, The Tarnwick Team ", 0x1F);
  // The horizontal runs stop at columns 8 and 71, leaving columns 7 and 72 for the corner cells
  // set below.
  fill(2, 2, 8, 71, 0xC4, 0x71);
  fill(22, 22, 8, 71, 0xC4, 0x71);
  fill(3, 21, 7, 7, 0xB3, 0x71);
  fill(3, 21, 72, 72, 0xB3, 0x71);
  s.at(2, 7) = {0xDA, 0x71};
  s.at(2, 72) = {0xBF, 0x71};
  s.at(22, 7) = {0xC0, 0x71};
  s.at(22, 72) = {0xD9, 0x71};
  // Fourteen characters from column 32, so the hint replaces the border in columns 32 to 45 and
  // has to come after it.
  text(22, 32, " ALT-H = HELP ", 0x4E);
  fill(3, 21, 8, 71, ' ', 0x07);
  // The shadow is the window's rectangle moved one row down and two columns right: rows 2-22 and
  // columns 7-72 become 3-23 and 9-74. Only the part that sticks out is filled.
  fill(3, 22, 73, 74, ' ', 0x08);
  fill(23, 23, 9, 74, ' ', 0x08);
  s.cursor_row = 3;
  s.cursor_col = 8;
  return s;
}

TEST(FrameTest, TheScreenAfterDrawFrame) {
  ProgramScript run;
  draw_frame();
  const kit::Screen want = expected_frame();
  const kit::Screen& got = kit::screen();
  for (int r = 0; r < kit::SCREEN_ROWS; ++r)
    for (int c = 0; c < kit::SCREEN_COLS; ++c)
      ASSERT_EQ(got.at(r, c), want.at(r, c)) << "row " << r << " col " << c;
  EXPECT_EQ(got.cursor_row, 3);
  EXPECT_EQ(got.cursor_col, 8);

  const kit::Window* log = kit::active_window();
  // An ASSERT, because the checks below dereference the pointer.
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->outer, (kit::Rect{2, 7, 22, 72}));
  EXPECT_EQ(log->rows(), VIEW_ROWS);
  EXPECT_EQ(log->cols(), 64);
  EXPECT_EQ(log->row, 0);
  EXPECT_EQ(log->col, 0);
  EXPECT_EQ(log->text_attr, 0x07);
  // Only the log window grows out of its centre.
  EXPECT_EQ(run.display.pauses.size(), 17u);
}

}  // namespace
