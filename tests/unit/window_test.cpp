// Windows on the model: opening, the opening effect, border text, shadows.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "tarnwick/kit/window.h"
#include "scripted_display.h"
#include "tarnwick/sys/faults.h"

using kit::Cell;
using kit::Rect;
using kit::screen;

namespace {

// googletest builds a new fixture object for each test, so each starts with its own ScriptedRun
// and its own record of pictures and pauses. Tests that try several independent cases call
// run.restart() between them.
class WindowTest : public ::testing::Test {
 protected:
  ScriptedRun run;
};

// Step k grows from the middle of the window by one row and two columns on each side, cut off at
// the window's edges; step 2 is rows 10-15, columns 35-44. The rows reach 2-22 at step 10, but at
// step 15 the columns are still 9-70, so the loop stops there. Step 16 is the first full window
// and step 17 repeats it.
TEST_F(WindowTest, OpeningEffectOfTheLogWindowTakesSeventeenSteps) {
  const Rect log{2, 7, 22, 72};
  const std::vector<Rect> steps = kit::opening_steps(log);
  ASSERT_EQ(steps.size(), 17u);
  for (int k = 1; k <= 15; ++k) {
    const Rect expected{std::max(2, 12 - k), std::max(7, 39 - 2 * k), std::min(22, 13 + k),
                        std::min(72, 40 + 2 * k)};
    EXPECT_EQ(steps[k - 1], expected) << "step " << k;
  }
  EXPECT_EQ(steps[15], log);
  EXPECT_EQ(steps[16], log);
}

TEST_F(WindowTest, OpeningEffectShowsEachStepThenPauses) {
  ASSERT_NE(kit::open_window(2, 7, 22, 72, 0x80, 0x71, 0x07), 0);
  ASSERT_EQ(run.display.shown.size(), 17u);
  // Each pause is asked for as a step counted from the first picture, so
  // that the presenter can end the k-th at k x 20 ms after it.
  std::vector<Pause> series;
  for (int k = 1; k <= 17; ++k) series.push_back({k, 20});
  EXPECT_EQ(run.display.pauses, series);
  // Step 1 draws rows 11-14, columns 37-42: a single-line box.
  const kit::Screen& first = run.display.shown[0];
  EXPECT_EQ(first.at(11, 37), (Cell{0xDA, 0x71}));
  EXPECT_EQ(first.at(14, 42), (Cell{0xD9, 0x71}));
  EXPECT_EQ(first.at(12, 38), (Cell{' ', 0x07}));
  EXPECT_EQ(first.at(10, 37), (Cell{' ', 0x07})) << "outside the step is untouched";
  EXPECT_EQ(first.at(10, 37).attr, kit::BLANK_ATTR);
  // The end picture equals a plain open.
  const kit::Screen effect = screen();
  // The pauses recorded so far survive restart(), so comparing them with the same series below
  // shows that the plain open added none.
  run.restart();
  kit::open_window(2, 7, 22, 72, 0, 0x71, 0x07);
  EXPECT_EQ(screen().cells, effect.cells);
  EXPECT_EQ(run.display.pauses, series) << "no pause without the effect";
  // Another window with the effect counts from its own first picture.
  ASSERT_NE(kit::open_window(5, 20, 12, 60, 0x81, 0x1F, 0x1F), 0);
  ASSERT_GE(run.display.pauses.size(), series.size() + 1);
  EXPECT_EQ(run.display.pauses[series.size()], (Pause{1, 20}));
  // With consecutive numbering, the last step equals the count of new pauses only if it began
  // again at 1; carrying on from 17 would give 17 more.
  EXPECT_EQ(run.display.pauses.back().step, static_cast<int>(run.display.pauses.size() - series.size()));
}

TEST_F(WindowTest, BordersOfEveryStyle) {
  const std::uint8_t corners[5][4] = {{0xDA, 0xBF, 0xC0, 0xD9},
                                      {0xC9, 0xBB, 0xC8, 0xBC},
                                      {0xD6, 0xB7, 0xD3, 0xBD},
                                      {0xD5, 0xB8, 0xD4, 0xBE},
                                      {0xDC, 0xDC, 0xDF, 0xDF}};
  for (int style = 0; style < 5; ++style) {
    run.restart();
    ASSERT_NE(kit::open_window(1, 1, 4, 6, style, 0x1F, 0x07), 0);
    EXPECT_EQ(screen().at(1, 1).ch, corners[style][0]) << style;
    EXPECT_EQ(screen().at(1, 6).ch, corners[style][1]) << style;
    EXPECT_EQ(screen().at(4, 1).ch, corners[style][2]) << style;
    EXPECT_EQ(screen().at(4, 6).ch, corners[style][3]) << style;
    EXPECT_EQ(screen().at(2, 2), (Cell{' ', 0x07}));
    EXPECT_EQ(screen().cursor_row, 2);
    EXPECT_EQ(screen().cursor_col, 2);
  }
  run.restart();
  ASSERT_NE(kit::open_window(3, 3, 3, 3, 5, 0x1F, 0x30), 0) << "borderless may be one cell";
  EXPECT_EQ(screen().at(3, 3), (Cell{' ', 0x30}));
}

TEST_F(WindowTest, RefusedWindowsChangeNothing) {
  kit::open_window(0, 0, 24, 79, 1, 0x1F, 0x1F);
  const kit::Screen before = screen();
  EXPECT_EQ(kit::open_window(2, 2, 10, 10, 6, 0x71, 0x07), 0);
  EXPECT_EQ(kit::open_window(2, 2, 10, 10, 0x86, 0x71, 0x07), 0);
  EXPECT_EQ(kit::open_window(2, 2, 2, 10, 0, 0x71, 0x07), 0) << "a border needs two rows";
  EXPECT_EQ(kit::open_window(2, 2, 10, 80, 0, 0x71, 0x07), 0) << "off the screen";
  // Emptied just before the failing open, so that a picture found afterwards can only be a step of
  // the effect shown although the allocation failed.
  run.display.shown.clear();
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::allocate ? ENOMEM : 0; });
  EXPECT_EQ(kit::open_window(2, 2, 10, 10, 0x80, 0x71, 0x07), 0);
  EXPECT_EQ(screen().cells, before.cells);
  EXPECT_TRUE(run.display.shown.empty());
  EXPECT_EQ(kit::active_window()->outer, (Rect{0, 0, 24, 79}));
}

TEST_F(WindowTest, BorderTextMayEndOnTheRightBorderButNotPastIt) {
  kit::open_window(2, 7, 22, 72, 0, 0x71, 0x07);
  // L = 7, R = 72: offset 62 with 4 characters ends on 72 and covers the corner.
  EXPECT_EQ(kit::border_text("ABCD", 0, 62, 0x4E), 0);
  EXPECT_EQ(row_text(screen(), 2, 69, 72), "ABCD");
  EXPECT_EQ(screen().at(2, 72), (Cell{'D', 0x4E}));
  const kit::Screen before = screen();
  // The second argument picks the border row, 0 for the top and 1 for the bottom. Five characters
  // from column 69 would end on 73, one past the border.
  EXPECT_EQ(kit::border_text("ABCDE", 1, 62, 0x4E), -1);
  EXPECT_EQ(screen().cells, before.cells) << "refused whole";
  EXPECT_EQ(kit::border_text("\x1b[2J", 1, 0, 0x4E), 0) << "bytes are written literally";
  EXPECT_EQ(screen().at(22, 7), (Cell{0x1B, 0x4E}));
  EXPECT_EQ(screen().at(22, 8), (Cell{'[', 0x4E}));
}

TEST_F(WindowTest, BorderTextNeedsABorderedWindow) {
  EXPECT_EQ(kit::border_text("x", 0, 0, 0x07), -1);
  kit::open_window(2, 2, 10, 10, 5, 0x07, 0x07);
  EXPECT_EQ(kit::border_text("x", 0, 0, 0x07), -1);
}

struct ShadowCase {
  Rect window;
  std::vector<Rect> strips;  // where the shadow lies
};

TEST_F(WindowTest, ShadowStripsAreClippedToTheScreen) {
  // The shadow is two columns wide on the right and one row high below, starting one row down and
  // two columns in. A window ending at column 78 leaves only column 79 for the right strip, one
  // ending at 79 leaves none, and one ending at row 24 loses the bottom strip.
  const ShadowCase cases[] = {
      {{2, 7, 22, 72}, {{3, 73, 22, 74}, {23, 9, 23, 74}}},
      {{2, 60, 10, 78}, {{3, 79, 10, 79}, {11, 62, 11, 79}}},
      {{2, 60, 10, 79}, {{11, 62, 11, 79}}},
      {{20, 10, 24, 20}, {{21, 21, 24, 22}}},
  };
  for (const ShadowCase& c : cases) {
    run.restart();
    kit::open_window(0, 0, 24, 79, 5, 0x1F, 0x9F);  // blinking background cells
    kit::open_window(c.window.top, c.window.left, c.window.bottom, c.window.right, 0, 0x71, 0x07);
    const kit::Screen before = screen();
    ASSERT_EQ(kit::window_shadow(1, 0x08), 0);
    for (int r = 0; r < kit::SCREEN_ROWS; ++r) {
      for (int col = 0; col < kit::SCREEN_COLS; ++col) {
        bool in_strip = false;
        for (const Rect& s : c.strips)
          in_strip |= r >= s.top && r <= s.bottom && col >= s.left && col <= s.right;
        // A shaded cell keeps its character and its blink bit: 0x9F under shadow attribute 0x08
        // becomes 0x88.
        const Cell expected =
            in_strip ? Cell{before.at(r, col).ch, static_cast<std::uint8_t>(0x08 | (before.at(r, col).attr & 0x80))}
                     : before.at(r, col);
        ASSERT_EQ(screen().at(r, col), expected) << "row " << r << " col " << col;
      }
    }
    EXPECT_EQ(kit::window_shadow(1, 0x08), 0) << "asked twice keeps the first";
    // One removal undoes both requests. Had the second request saved the screen again, it would
    // have saved shaded cells, and those would come back here.
    ASSERT_EQ(kit::window_shadow(0, 0), 0);
    EXPECT_EQ(screen().cells, before.cells) << "removed, the cells come back";
  }
}

// The fill pattern has no two equal cells: an attribute comes round again 16 rows down or 16
// columns along, where the character differs.
TEST_F(WindowTest, ClosingAWindowGivesBackTheCellsItCovered) {
  // Every cell of the screen underneath differs from its neighbours, so a
  // cell given back to the wrong place shows.
  for (int r = 0; r < kit::SCREEN_ROWS; ++r)
    for (int c = 0; c < kit::SCREEN_COLS; ++c)
      screen().at(r, c) = Cell{static_cast<std::uint8_t>('!' + (r * 7 + c) % 90), static_cast<std::uint8_t>(r * 16 + c % 16)};
  // Windows one over another, the last of one column; the first has a shadow.
  const Rect windows[] = {{2, 7, 22, 72}, {0, 0, 24, 79}, {23, 60, 24, 79}, {5, 0, 9, 0}};
  // under[i] is the screen just before windows[i] opened, so the windows must be closed in reverse
  // order to meet their own picture.
  std::vector<kit::Screen> under;
  for (const Rect& w : windows) {
    under.push_back(screen());
    // A window one column wide has no room for both a left and a right border, so {5, 0, 9, 0}
    // opens without one.
    const int style = w.right > w.left ? kit::STYLE_DOUBLE : kit::STYLE_NONE;
    ASSERT_NE(kit::open_window(w.top, w.left, w.bottom, w.right, style, 0x71, 0x07), 0);
    if (under.size() == 1) {
      ASSERT_EQ(kit::window_shadow(1, 0x08), 0);
    }
  }
  for (int i = static_cast<int>(std::size(windows)) - 1; i >= 0; --i) {
    const Rect& w = windows[i];
    SCOPED_TRACE(testing::Message() << "window " << w.top << "," << w.left << " - " << w.bottom << "," << w.right);
    ASSERT_EQ(kit::close_window(), 0);
    EXPECT_EQ(screen().cells, under[static_cast<std::size_t>(i)].cells);
  }
}

TEST_F(WindowTest, ShadowFailures) {
  EXPECT_EQ(kit::window_shadow(1, 0x08), -1);
  kit::open_window(2, 7, 22, 72, 0, 0x71, 0x07);
  const kit::Screen before = screen();
  // Set only after the window is open, since opening needs an allocation as well. The shadow then
  // fails with -2, where a missing window gives -1.
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::allocate ? ENOMEM : 0; });
  EXPECT_EQ(kit::window_shadow(1, 0x08), -2);
  EXPECT_EQ(screen().cells, before.cells);
}

#ifndef NDEBUG
// Built with asserts (the sanitized suite): a cell outside the screen is a fault at once,
// not the next row's first cell.
TEST(ScreenDeathTest, ACellOutsideTheScreenIsRefused) {
  // Each bad index runs in a child process that must die with "contains" in its error output, the
  // text of the failed assert.
  kit::Screen s;
  EXPECT_DEATH(s.at(0, kit::SCREEN_COLS), "contains");
  EXPECT_DEATH(s.at(kit::SCREEN_ROWS, 0), "contains");
  EXPECT_DEATH(s.at(-1, 0), "contains");
}
#endif

}  // namespace
