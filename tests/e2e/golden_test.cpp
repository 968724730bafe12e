// Whole screens against the golden screens written out as text, and the glyphs of a log's bytes
// against their code points: neither goes through the viewer's own character table.
#include <cstdio>
#include <filesystem>

#include "golden_screens.h"
#include "pty_session.h"
#include "session_checks.h"
#include "viewers.h"

namespace e2e {
namespace {

class GoldenScreenTest : public ViewerTest {
 protected:
  // Waits for the golden screen; the failure lists each cell that differs.
  static ::testing::AssertionResult shows(PtySession& run, const GoldenScreen& golden) {
    if (run.wait_until([&] { return golden_differences(golden, run.screen()).empty(); })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << golden_differences(golden, run.screen());
  }

  static void ends_on_alt_x(PtySession& run) {
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit()) << "Alt-X did not end the run:\n" << run.screen().dump();
    EXPECT_TRUE(exited_with(run, 0));
  }
};

TEST_P(GoldenScreenTest, AnEmptyLog) {
  const auto log = write_log("CALLER", "");
  PtySession run(viewer(), {.args = {log.string()}});
  EXPECT_TRUE(shows(run, EMPTY_LOG));
  ends_on_alt_x(run);
}

TEST_P(GoldenScreenTest, TheFirstPageOfARealLogAndTheHelpOverIt) {
  const std::filesystem::path log = std::filesystem::path(TARNWICK_FIXTURES) / "board-1990-fragment.caller";
  PtySession run(viewer(), {.args = {log.string()}});
  ASSERT_TRUE(shows(run, FRAGMENT_FIRST_PAGE));
  run.send("\x1bh");
  ASSERT_TRUE(shows(run, HELP_OVER_FRAGMENT));
  run.send("x");
  EXPECT_TRUE(shows(run, FRAGMENT_FIRST_PAGE)) << "the help did not put the page back";
  ends_on_alt_x(run);
}

// The bytes of a log line that a PC shows as pictures, and the code points that show them.
struct Glyph {
  unsigned char byte;
  char32_t code_point;
};
constexpr Glyph LOG_GLYPHS[] = {
    {0x01, 0x263A}, {0x07, 0x2022}, {0x08, 0x25D8}, {0x09, 0x25CB}, {0x0C, 0x2640},  // ☺ • ◘ ○ ♀
    {0x18, 0x2191}, {0x19, 0x2193}, {0x1B, 0x2190}, {0x7F, 0x2302},                  // ↑ ↓ ← ⌂
    {0x80, 0x00C7}, {0x9B, 0x00A2}, {0xA5, 0x00D1}, {0xE1, 0x00DF}, {0xFE, 0x25A0},  // Ç ¢ Ñ ß ■
    {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593}, {0xDB, 0x2588},                  // ░ ▒ ▓ █
    {0xDC, 0x2584}, {0xDD, 0x258C}, {0xDE, 0x2590}, {0xDF, 0x2580},                  // ▄ ▌ ▐ ▀
    {0xDA, 0x250C}, {0xC4, 0x2500}, {0xBF, 0x2510}, {0xB3, 0x2502},                  // ┌ ─ ┐ │
    {0xC0, 0x2514}, {0xD9, 0x2518}, {0xC3, 0x251C}, {0xB4, 0x2524},                  // └ ┘ ├ ┤
    {0xC2, 0x252C}, {0xC1, 0x2534}, {0xC5, 0x253C},                                  // ┬ ┴ ┼
    {0xC9, 0x2554}, {0xCD, 0x2550}, {0xBB, 0x2557}, {0xBA, 0x2551},                  // ╔ ═ ╗ ║
    {0xC8, 0x255A}, {0xBC, 0x255D}, {0xCC, 0x2560}, {0xB9, 0x2563},                  // ╚ ╝ ╠ ╣
    {0xCB, 0x2566}, {0xCA, 0x2569}, {0xCE, 0x256C},                                  // ╦ ╩ ╬
    {0xD5, 0x2552}, {0xB8, 0x2555}, {0xD4, 0x2558}, {0xBE, 0x255B},                  // ╒ ╕ ╘ ╛
    {0xD6, 0x2553}, {0xB7, 0x2556}, {0xD3, 0x2559}, {0xBD, 0x255C},                  // ╓ ╖ ╙ ╜
};
constexpr int TEXT_COL = 9;  // the first column of a line's text

// Each byte in a cell of its own, as its glyph, and nothing of it acted on by the terminal.
TEST_P(GoldenScreenTest, TheBytesOfALogLineShowAsTheirCodePoints) {
  std::string text;
  for (const Glyph& g : LOG_GLYPHS) text += static_cast<char>(g.byte);
  text += '\0';  // ends the line: the rest of its row stays blank
  text += "hidden";
  std::string bytes;
  for (const std::string& line : caller_lines(24)) bytes += caller_record(line);
  bytes += caller_record(text);
  const auto log = write_log("CALLER", bytes);
  PtySession run(viewer(), {.args = {log.string()}});

  const int count = static_cast<int>(std::size(LOG_GLYPHS));
  const auto differences = [&] {
    std::string out;
    for (int i = 0; i < count; ++i) {
      const Glyph& want = LOG_GLYPHS[i];
      const char32_t got = run.screen().cell(3, TEXT_COL + i).glyph;
      if (got == want.code_point) continue;
      char line[96];
      std::snprintf(line, sizeof line, "col %d, byte 0x%02X: got U+%04X, want U+%04X\n", TEXT_COL + i, want.byte,
                    static_cast<unsigned>(got), static_cast<unsigned>(want.code_point));
      out += line;
    }
    for (int col = TEXT_COL + count; col < 72; ++col) {
      if (run.screen().cell(3, col).glyph != U' ') out += "col " + std::to_string(col) + ": not blank after the NUL\n";
    }
    return out;
  };
  const bool shown = run.wait_until([&] { return differences().empty(); });
  EXPECT_TRUE(shown) << differences() << run.screen().dump();
  EXPECT_EQ(run.screen().bells(), 0) << "a BEL of the log rang the terminal's bell";
  EXPECT_EQ(run.screen().title(), "");
  EXPECT_TRUE(run.running()) << describe(run.exit_status());
  ends_on_alt_x(run);
}

INSTANTIATE_TEST_SUITE_P(Viewers, GoldenScreenTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
