// The rig's own read-back: glyphs and colours drawn with known escape sequences come back as
// the CP437 bytes and PC attributes that were meant, and a program that keeps the terminal is
// caught.
#include "paint_layout.h"
#include "pty_session.h"
#include "screen_expectation.h"
#include "session_checks.h"

namespace e2e {
namespace {

ScreenExpectation painted() {
  using namespace paint;
  ScreenExpectation want;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      want.cell(bg, fg, sixteen_colour_glyph(bg, fg), static_cast<std::uint8_t>(bg << 4 | fg));
    }
  }
  for (int fg = 0; fg < 8; ++fg) want.cell(BOLD_ROW, fg, bold_glyph(fg), static_cast<std::uint8_t>(fg | 8));
  for (int fg = 0; fg < 16; ++fg) {
    want.cell(INDEXED_ROW, fg, indexed_glyph(fg), static_cast<std::uint8_t>((fg % 8) << 4 | fg));
  }
  want.text(DEFAULT_ROW, 0, DEFAULT_TEXT, 0x07).cell(DEFAULT_ROW, 5, ' ', 0x07);
  want.text(BLINK_ROW, 0, BLINK_TEXT, 0x96);
  want.text(REVERSE_ROW, 0, REVERSE_TEXT, 0x42);
  want.text(RGB_ROW, 0, RGB_TEXT, 0x4E);
  return want;
}

TEST(RigSelfTest, ReadsBackGlyphsAndColours) {
  PtySession run(E2E_PAINT_BIN);
  const ScreenExpectation want = painted();
  run.wait_until([&] { return want.matches(run.screen()); });
  EXPECT_TRUE(screen_matches(run.screen(), want));
  EXPECT_TRUE(run.screen().alt_screen());
  EXPECT_FALSE(run.screen().cursor_visible());

  run.send("k");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 3));
  EXPECT_TRUE(terminal_given_back(run));
}

TEST(RigSelfTest, CatchesATerminalNotGivenBack) {
  PtySession run(E2E_PAINT_BIN, {.args = {"keep-raw"}});
  ASSERT_TRUE(run.wait_until([&] { return run.screen().alt_screen(); }));
  run.send("k");
  ASSERT_TRUE(run.wait_for_exit());

  const ::testing::AssertionResult given_back = terminal_given_back(run);
  EXPECT_FALSE(given_back);
  for (const char* expected : {"alternate screen", "cursor", "ICANON", "ECHO", "ISIG", "OPOST"}) {
    EXPECT_NE(std::string(given_back.message()).find(expected), std::string::npos)
        << expected << " missing from: " << given_back.message();
  }
}

TEST(RigSelfTest, TellsWholeSequencesFromCutOnes) {
  const struct {
    const char* bytes;
    bool whole;      // as they are
    bool cancelled;  // whole once CAN may cut a sequence short
  } cases[] = {
      {"text \x1b[1;2H\x1b(B\x1b[?25h\x1b=\xe2\x95\x90\r\n", true, true},
      {"\x1b[34;", false, false},                   // ends inside a sequence
      {"\x1b[34;\x1b[?1049l", false, false},        // another sequence in the middle of one
      {"\xe2\x95\x1b[m", false, false},            // a character cut
      {"\x1b[34;\x18\x1b[?1049l", false, true},    // cancelled
      {"\xe2\x95\x18\x1b[m", false, true},
      {"\x1b[34;\x18", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(static_cast<bool>(whole_sequences(c.bytes, false)), c.whole);
    EXPECT_EQ(static_cast<bool>(whole_sequences(c.bytes, true)), c.cancelled);
  }
}

TEST(RigSelfTest, SeesTitlesBellsAndSizes) {
  VtermScreen screen;
  EXPECT_EQ(screen.title(), "");
  screen.feed("\x1b]0;first\x07\x1b]2;second\x1b\\\x07");
  EXPECT_EQ(screen.title(), "second");
  EXPECT_EQ(screen.bells(), 1);

  screen.resize(30, 100);
  screen.feed("\x1b[30;100Hz");
  EXPECT_EQ(screen.cell(29, 99).ch, 'z');
  EXPECT_EQ(screen.cell(30, 0).ch, ' ') << "outside the terminal: a blank";
}

TEST(RigSelfTest, TellsTheTerminalsOwnColoursFromGreyOnBlack) {
  VtermScreen screen;
  screen.feed("\x1b[37;40mA\x1b[mB");
  EXPECT_EQ(screen.cell(0, 0).attr, 0x07);
  EXPECT_EQ(screen.cell(0, 1).attr, 0x07);
  EXPECT_FALSE(screen.cell(0, 0).default_fg || screen.cell(0, 0).default_bg) << "explicit grey on black";
  EXPECT_TRUE(screen.cell(0, 1).default_fg && screen.cell(0, 1).default_bg) << "after a reset";
}

TEST(RigSelfTest, ErasesWithThePenOrInItsOwnColours) {
  for (const bool own : {false, true}) {
    VtermScreen screen;
    screen.erase_in_own_colours(own);
    // A sequence split between two feeds, an erase in the line, then the pen as it was.
    screen.feed("\x1b[4");
    screen.feed("4m\x1b[2;1H\x1b[Kx\x1b[2;70H\x1b[3X");
    EXPECT_EQ(screen.cell(1, 0).attr, 0x17) << own;
    EXPECT_EQ(screen.cell(1, 5).default_bg, own) << "erased in the line";
    EXPECT_EQ(screen.cell(1, 71).default_bg, own) << "erased characters";
    // A move down that scrolls at the foot of the screen.
    screen.feed("\x1b[25;1H\n");
    EXPECT_EQ(screen.cell(24, 0).default_bg, own) << "scrolled in";
    EXPECT_EQ(screen.cell(24, 0).attr, own ? 0x07 : 0x17) << own;
  }
}

// As a terminal with left and right margins does: a glyph in the right-margin column leaves
// the cursor to go on at the left margin of the next row, through a change of pen but not a move;
// at the region's foot the rows between the margins scroll.
TEST(RigSelfTest, WrapsAtTheRightMargin) {
  VtermScreen screen;
  screen.feed("\x1b[?69h\x1b[3;10s\x1b[1;10HA\x1b[31mB\x1b[3;10HC\x1b[3;11HD");
  EXPECT_EQ(screen.cell(0, 9).ch, 'A');
  EXPECT_EQ(screen.cell(1, 2).ch, 'B');
  EXPECT_EQ(screen.cell(0, 10).ch, ' ');
  EXPECT_EQ(screen.cell(2, 9).ch, 'C');
  EXPECT_EQ(screen.cell(2, 10).ch, 'D') << "moved past the margin";

  screen.feed("\x1b[1;5r\x1b[5;3Hfoot\x1b[5;10HEF");
  EXPECT_EQ(screen.cell(4, 2).ch, 'F') << "the new row of the region";
  EXPECT_EQ(screen.cell(3, 2).ch, 'f') << "the region's rows went up";
  EXPECT_EQ(screen.cell(3, 9).ch, 'E');

  screen.feed("\x1b[?69l\x1b[1;10HGH");
  EXPECT_EQ(screen.cell(0, 10).ch, 'H') << "without margins, no wrap";
}

}  // namespace
}  // namespace e2e
