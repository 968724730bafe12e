// Logs shorter than a full view, as a new board has them: every line is shown, newest on the
// top row, and the keys wait as for any log. The real fragment of a board's first minutes too.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int HELP_PROMPT_ROW = LOG_INTERIOR.top + 18;
constexpr std::uint8_t CLEARED = 0x0F;  // what loading leaves in the window

class ShortLogTest : public ViewerTest {
 protected:
  // The frame, and rows 0, 1, ... showing lines top, top - 1, ... down to line 0, then blanks.
  static ScreenExpectation showing_down_from(const std::vector<std::string>& lines, int top) {
    std::vector<std::string> rows;
    for (int line = top; line >= 0 && rows.size() < 19; --line) rows.push_back(lines.at(static_cast<std::size_t>(line)));
    return log_window_showing(rows);
  }

  // Sends `keys`, then opens and closes the help: once the screen is back from the help, the
  // keys have been handled, also those that should change nothing.
  static bool shows_after(PtySession& run, const char* keys, const ScreenExpectation& want) {
    const ScreenExpectation frame = expected_frame();
    run.send(keys);
    run.send("\x1bh");
    const ScreenExpectation help =
        ScreenExpectation().text(HELP_PROMPT_ROW, LOG_INTERIOR.left, "  Press any key to exit from help...", 0x0A);
    if (!run.wait_until([&] { return help.matches(run.screen()); })) return false;
    run.send("q");
    return run.wait_until([&] { return want.matches(run.screen()) && frame.matches(run.screen()); });
  }
};

TEST_P(ShortLogTest, EveryLineIsShownAndTheKeysWait) {
  // The line on the top row after each key: `first` is the start-up's, and so on.
  const struct Case {
    int lines;
    int first, pgdn, pgup, end, up, home;
  } cases[] = {
      {0, -1, -1, -1, -1, -1, -1},
      {1, 0, 0, 0, 0, 0, 0},
      {19, 18, 18, 18, 18, 18, 18},
      // Line 0 lies below the window at first: PgDn rolls it in, Up and PgUp roll it out.
      {20, 19, 18, 19, 18, 19, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    const auto log = write_log("CALLER", caller_log(c.lines));
    const std::vector<std::string> lines = caller_lines(c.lines);
    PtySession run(viewer(), {.args = {log.string()}});

    const ScreenExpectation first = showing_down_from(lines, c.first);
    ASSERT_TRUE(run.wait_until([&] { return first.matches(run.screen()); }))
        << screen_matches(run.screen(), first).message();
    const struct {
      const char* key;
      const char* keys;
      int top;
    } steps[] = {{"nothing", "", c.first}, {"PgDn", "\x1b[6~", c.pgdn}, {"PgUp", "\x1b[5~", c.pgup},
                 {"End", "\x1b[F", c.end},  {"Up", "\x1b[A", c.up},     {"Home", "\x1b[H", c.home}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.key);
      const ScreenExpectation want = showing_down_from(lines, step.top);
      ASSERT_TRUE(shows_after(run, step.keys, want)) << screen_matches(run.screen(), want).message();
      ASSERT_TRUE(run.running()) << describe(run.exit_status());
    }

    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit()) << "Alt-X did not end the run:\n" << run.screen().dump();
    EXPECT_TRUE(exited_with(run, 0));
    EXPECT_TRUE(terminal_given_back(run));
  }
}

TEST_P(ShortLogTest, TheFirstMinutesOfARealBoard) {
  const std::string bytes = read_file(std::filesystem::path(TARNWICK_FIXTURES) / "board-1990-fragment.caller");
  ASSERT_EQ(bytes.size(), 13u * 64);
  // Each record's colour, from the first keyword fragment that its text holds.
  const std::uint8_t colours[13] = {
      0x06,  // the row of asterisks
      0x0B,  // the logon: ") ("
      0x0A,  // "Opened D"
      0x07, 0x07, 0x07,  // a door's password, back from the door, the log viewed
      0x0A,  // "Opened D"
      0x07, 0x07, 0x07, 0x07,  // the password again, back, viewed, minutes used
      0x07,  // the sign-off names no fragment
      0x06,  // the asterisks that close the call
  };
  ScreenExpectation want = expected_frame();
  want.fill(LOG_INTERIOR, ' ', CLEARED);
  for (int i = 0; i < 13; ++i) {
    const int row = LOG_INTERIOR.top + 12 - i;  // newest on the top row
    const std::uint8_t attr = colours[i];
    want.cell(row, LOG_INTERIOR.left, ' ', attr).text(row, LOG_INTERIOR.left + 1, bytes.substr(i * 64u, 62), attr);
  }
  PtySession run(viewer(), {.args = {(std::filesystem::path(TARNWICK_FIXTURES) / "board-1990-fragment.caller").string()}});
  ASSERT_TRUE(run.wait_until([&] { return want.matches(run.screen()); })) << screen_matches(run.screen(), want).message();
  ASSERT_TRUE(run.running()) << describe(run.exit_status());
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

INSTANTIATE_TEST_SUITE_P(Viewers, ShortLogTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
