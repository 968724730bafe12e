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

}  // namespace
}  // namespace e2e
