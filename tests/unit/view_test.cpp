// The log view's keys, checked by the view position and the rows shown.
#include "view_fixture.h"

namespace {

using namespace kit;

TEST_F(ViewTest, FirstPageShowsTheNewestLinesAndNeverLineZero) {
  numbered_lines(700);
  view({});
  EXPECT_EQ(cur_line, 680);
  expect_rows_follow_cur_line();
  EXPECT_EQ(kit::screen().at(3, 8).ch, ' ') << "column 0 holds a blank";
  EXPECT_EQ(ended_with, -1);
}

// A log shorter than a full view: every line shown, newest on the top row,
// and the key loop runs. `top` is the line on row 0 (-1: the window empty);
// the rows below it show the next older lines down to line 0, then blanks.
struct ShortLogCase {
  const char* name;
  int lines;
  std::vector<std::uint16_t> keys;
  int cur_line_after;
  int top;
};

void PrintTo(const ShortLogCase& c, std::ostream* os) { *os << c.name; }

class ShortLogTable : public ViewTest, public ::testing::WithParamInterface<ShortLogCase> {};

TEST_P(ShortLogTable, ShowsEveryLineAndWaitsForKeys) {
  const ShortLogCase& c = GetParam();
  numbered_lines(c.lines);
  // Slots past the log hold text, so that a line printed from one shows.
  for (int i = c.lines; i < c.lines + 40; ++i) std::strcpy(line_table[i], "not a line");
  view(c.keys);
  EXPECT_EQ(ended_with, -1) << "the run ended without a key";
  EXPECT_EQ(cur_line, c.cur_line_after);
  for (int r = 0; r < VIEW_ROWS; ++r) {
    const int shown = c.top - r;
    EXPECT_EQ(row(r), shown >= 0 ? line(shown) : "") << "row " << r;
  }
}

const std::vector<std::uint16_t> EVERY_MOVE = {PC_PGDN, PC_PGUP, PC_HOME, PC_END,
                                               PC_DOWN, PC_UP,   PC_HOME};

INSTANTIATE_TEST_SUITE_P(
    ShortLogs, ShortLogTable,
    ::testing::Values(
        ShortLogCase{"EmptyLogShowsAnEmptyWindow", 0, {}, -1, -1},
        ShortLogCase{"EmptyLogAfterEveryMove", 0, EVERY_MOVE, -1, -1},
        ShortLogCase{"OneLine", 1, {}, -1, 0},
        ShortLogCase{"OneLineAfterEveryMove", 1, EVERY_MOVE, -1, 0},
        ShortLogCase{"TwoLinesAfterEnd", 2, {PC_END}, -1, 1},
        ShortLogCase{"NineteenLinesFillTheWindowWithLineZero", 19, {}, -1, 18},
        ShortLogCase{"NineteenLinesAfterEveryMove", 19, EVERY_MOVE, -1, 18},
        ShortLogCase{"TwentyLinesLeaveLineZeroBelow", 20, {}, 0, 19},
        ShortLogCase{"TwentyLinesDownStops", 20, {PC_DOWN}, 0, 19},
        ShortLogCase{"TwentyLinesPgDnShowsLineZero", 20, {PC_PGDN}, -1, 18},
        ShortLogCase{"TwentyLinesUpComesBack", 20, {PC_PGDN, PC_UP}, 0, 19},
        ShortLogCase{"TwentyLinesPgUpComesBack", 20, {PC_PGDN, PC_PGUP}, 0, 19},
        ShortLogCase{"TwentyLinesEnd", 20, {PC_END}, -1, 18},
        ShortLogCase{"TwentyLinesEndThenHome", 20, {PC_END, PC_HOME}, 0, 19}),
    [](const ::testing::TestParamInfo<ShortLogCase>& c) { return std::string(c.param.name); });

TEST_F(ViewTest, AltXEndsTheRunOfAShortLog) {
  for (int n : {0, 5, 20}) {
    run.restart();
    ended_with = -1;
    numbered_lines(n);
    view({PC_HOME, PC_ALT_X});
    EXPECT_EQ(ended_with, 0) << n;
  }
}

struct KeyCase {
  const char* name;
  int lines;
  std::vector<std::uint16_t> keys;
  int cur_line_after;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public ViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, MovesTheViewWithinItsLimits) {
  const KeyCase& c = GetParam();
  numbered_lines(c.lines);
  draw_frame();
  kit::clear_window(0x0F);
  run.display.keys.assign(c.keys.begin(), c.keys.end());
  try {
    run_view();
  } catch (const KeysRanOut&) {
  }
  EXPECT_EQ(cur_line, c.cur_line_after);
  expect_rows_follow_cur_line();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"DownFromTheFirstPage", 21, {PC_DOWN}, 0},
        KeyCase{"DownStopsWithLineOneAtTheBottom", 21, {PC_DOWN, PC_DOWN}, 0},
        KeyCase{"PgDnThenShowsLineZero", 21, {PC_DOWN, PC_DOWN, PC_PGDN}, -1},
        KeyCase{"DownOnTheOldestPage", 21, {PC_END, PC_DOWN}, -1},
        KeyCase{"PgDnOnTheOldestPage", 21, {PC_END, PC_PGDN}, -1},
        KeyCase{"UpOnTheNewestPage", 30, {PC_UP}, 10},
        KeyCase{"PgUpOnTheNewestPage", 30, {PC_PGUP}, 10},
        KeyCase{"UpAfterDown", 30, {PC_DOWN, PC_DOWN, PC_UP}, 9},
        KeyCase{"PgDnFullStepAtTwenty", 40, {PC_PGDN}, 2},
        KeyCase{"PgDnAfterAFullStepRollsToTheOldest", 40, {PC_PGDN, PC_PGDN}, -1},
        KeyCase{"PgDnAtNineteenRollsTwenty", 39, {PC_PGDN}, -1},
        // From the oldest page (cur_line -1) a log of N lines has N - 19 lines above the top
        // row: a full step of 18 takes 18 or more of them, fewer take them all.
        KeyCase{"PgUpWithTwentyAbove", 39, {PC_END, PC_PGUP}, 17},
        KeyCase{"PgUpWithNineteenAbove", 38, {PC_END, PC_PGUP}, 17},
        KeyCase{"PgUpWithEighteenAbove", 37, {PC_END, PC_PGUP}, 17},
        KeyCase{"PgUpWithSeventeenAbove", 36, {PC_END, PC_PGUP}, 16},
        KeyCase{"PgUpFullStepFarFromTheTop", 700, {PC_END, PC_PGUP}, 17},
        KeyCase{"EndThenHome", 700, {PC_END, PC_HOME}, 680},
        KeyCase{"IgnoredKeys", 700, {PC_DOWN, 0x1C0D, 0x011B, 0x2368, 0x2D78, 0x4838, 0x3B00}, 679}),
    [](const ::testing::TestParamInfo<KeyCase>& key_case) { return std::string(key_case.param.name); });

// Counts the pictures that reach the terminal during one key.
int pictures_during(ScriptedDisplay& d, std::initializer_list<std::uint16_t> before,
                    std::uint16_t key) {
  std::vector<std::uint16_t> keys(before);
  d.keys.assign(keys.begin(), keys.end());
  d.keys.push_back(key);
  draw_frame();
  kit::clear_window(0x0F);
  d.shown.clear();
  try {
    run_view();
  } catch (const KeysRanOut&) {
  }
  // Each read_key shows the model once; the pictures between the read of
  // `key` and the failed read after it are the key's own steps.
  const std::size_t reads = keys.size() + 2;  // `before`, `key`, and the read that ran out
  return static_cast<int>(d.shown.size() - reads);
}

TEST_F(ViewTest, EveryStepOfAPageKeyReachesTheScreen) {
  struct Case {
    int lines;
    std::initializer_list<std::uint16_t> before;
    std::uint16_t key;
    int steps;
  };
  const Case cases[] = {
      {40, {}, PC_PGDN, 18},
      {39, {}, PC_PGDN, 20},
      {36, {PC_END}, PC_PGUP, 17},
      {37, {PC_END}, PC_PGUP, 18},
      {38, {PC_END}, PC_PGUP, 18},
      {39, {PC_END}, PC_PGUP, 18},
      {21, {PC_END}, PC_PGDN, 0},
      {20, {}, PC_PGDN, 1},
  };
  for (const Case& c : cases) {
    run.restart();
    numbered_lines(c.lines);
    EXPECT_EQ(pictures_during(run.display, c.before, c.key), c.steps) << c.lines;
  }
}

TEST_F(ViewTest, HomeAndEndRedrawEvenWhenTheirPageIsShown) {
  numbered_lines(100);
  std::strcpy(line_table[99], "changed");
  view({PC_END, PC_HOME});
  EXPECT_EQ(row(0), "changed");
  run.restart();
  numbered_lines(100);
  std::strcpy(line_table[0], "also changed");
  view({PC_END, PC_END});
  EXPECT_EQ(row(18), "also changed");
  EXPECT_EQ(cur_line, -1);
}

TEST_F(ViewTest, AltXEndsTheRun) {
  numbered_lines(100);
  view({PC_DOWN, PC_ALT_X, PC_DOWN});
  EXPECT_EQ(ended_with, 0);
  EXPECT_EQ(run.display.keys.size(), 1u) << "nothing read after Alt-X";
}

TEST_F(ViewTest, EachLineInItsOwnColour) {
  numbered_lines(100);
  std::strcpy(line_table[99], "      (D) FILE.ZIP  Completed using Z");
  std::strcpy(line_table[98], "      Message Left: Main Board # 12");
  view({});
  EXPECT_EQ(kit::screen().at(3, 8).attr, 0x0E) << "(D) comes before Completed";
  EXPECT_EQ(kit::screen().at(3, 9).attr, 0x0E);
  EXPECT_EQ(kit::screen().at(4, 10).attr, 0x09) << "e Le";
  EXPECT_EQ(kit::screen().at(5, 10).attr, 0x07);
}

TEST_F(ViewTest, UpOpensItsRowBeforeChoosingTheNewColour) {
  auto lines = [] {
    numbered_lines(100);
    std::strcpy(line_table[80], "Completed");  // printed by Down, white
    std::strcpy(line_table[99], "(D)");        // brought back by Up, yellow
  };
  lines();
  view({PC_DOWN, PC_UP});
  const kit::Screen& s = kit::screen();
  EXPECT_EQ(s.at(3, 9), (kit::Cell{'(', 0x0E}));
  EXPECT_EQ(s.at(3, 20).attr, 0x0F) << "the blank row opened in the previous attribute";

  run.restart();
  lines();
  view({PC_DOWN, PC_PGUP});
  EXPECT_EQ(kit::screen().at(3, 20).attr, 0x0E) << "PgUp chooses the colour first";
}

TEST_F(ViewTest, ControlBytesInALineStayOnItsRow) {
  numbered_lines(100);
  std::strcpy(line_table[99], "a\nb\r\x1b[2J\tc");
  view({});
  EXPECT_EQ(row(0), "a\nb\r\x1b[2J\tc");
  EXPECT_EQ(row(1), line(98));
}

}  // namespace
