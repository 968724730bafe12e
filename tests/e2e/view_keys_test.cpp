// One session through every key of the view, each as the raw bytes a terminal sends, with the
// rows checked after each key: row r shows line cur_line + 19 - r.
#include <chrono>
#include <thread>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 60;
constexpr int NEWEST_PAGE = RECORDS - 20;
constexpr int OLDEST_PAGE = -1;

class ViewKeysTest : public ViewerTest {
 protected:
  // The rows at `cur_line`, and the last column, which no line writes, blank.
  static ScreenExpectation view_at(const std::vector<std::string>& lines, int cur_line) {
    return log_window_showing(lines_in_view(lines, cur_line))
        .fill({LOG_INTERIOR.top, LOG_INTERIOR.right, LOG_INTERIOR.bottom, LOG_INTERIOR.right}, ' ', ANY_ATTR);
  }

  // After a key that should change nothing: Alt-H and a key to close the help again. The
  // help shows only once the viewer has read and acted on every key before it, and puts back
  // the screen as it was then, a wrong move of the key included.
  static void after_round_trip(PtySession& run, const ScreenExpectation& want) {
    run.send("\x1bh");
    EXPECT_TRUE(run.wait_for_text(LOG_INTERIOR.top + 18, "Press any key to exit from help"))
        << run.screen().dump();
    run.send("q");
    run.wait_until([&] { return want.matches(run.screen()); });
  }
};

TEST_P(ViewKeysTest, EveryKeyMovesTheViewToItsLimits) {
  const auto log = write_log("CALLER", caller_log(RECORDS));
  const std::vector<std::string> lines = caller_lines(RECORDS);
  PtySession run(viewer(), {.args = {log.string()}});
  ASSERT_TRUE(run.wait_until([&] { return view_at(lines, NEWEST_PAGE).matches(run.screen()); }))
      << screen_matches(run.screen(), view_at(lines, NEWEST_PAGE)).message();

  const struct Step {
    const char* what;
    const char* keys;
    int cur_line;      // afterwards
    bool no_change;    // the view stands still: a round trip through the help proves the key was read
  } steps[] = {
      {"Up on the newest page", "\x1b[A", NEWEST_PAGE, true},
      {"PgUp on the newest page", "\x1b[5~", NEWEST_PAGE, true},
      {"Down", "\x1b[B", 39, false},
      {"Up", "\x1b[A", 40, false},
      {"Down, application mode", "\x1bOB", 39, false},
      {"Up, application mode", "\x1bOA", 40, false},
      {"PgDn, a full page", "\x1b[6~", 22, false},
      {"PgDn, a full page again", "\x1b[6~", 4, false},
      {"PgDn rolls the last 5 rows to the oldest page", "\x1b[6~", OLDEST_PAGE, false},
      {"PgDn on the oldest page", "\x1b[6~", OLDEST_PAGE, true},
      {"Down on the oldest page", "\x1b[B", OLDEST_PAGE, true},
      {"Up from the oldest page", "\x1b[A", 0, false},
      {"Up", "\x1b[A", 1, false},
      {"Down to line 1 on the bottom row", "\x1b[B", 0, false},
      {"Down stops with line 1 on the bottom row", "\x1b[B", 0, true},
      {"PgUp, a full page", "\x1b[5~", 18, false},
      {"PgUp, a full page again", "\x1b[5~", 36, false},
      {"PgUp rolls the last 4 rows to the newest page", "\x1b[5~", NEWEST_PAGE, false},
      {"End, ESC [ F", "\x1b[F", OLDEST_PAGE, false},
      {"Home, ESC [ H", "\x1b[H", NEWEST_PAGE, false},
      {"End, ESC [ 4 ~", "\x1b[4~", OLDEST_PAGE, false},
      {"Home, ESC [ 1 ~", "\x1b[1~", NEWEST_PAGE, false},
      {"End, ESC O F", "\x1bOF", OLDEST_PAGE, false},
      {"Home, ESC O H", "\x1bOH", NEWEST_PAGE, false},
      {"End, ESC [ 8 ~", "\x1b[8~", OLDEST_PAGE, false},
      {"Home, ESC [ 7 ~", "\x1b[7~", NEWEST_PAGE, false},
      {"Home on the newest page", "\x1b[H", NEWEST_PAGE, true},
      {"Down", "\x1b[B", 39, false},
      // Away from both ends, so that a key taken for Home, End or a step shows.
      {"a letter", "q", 39, true},
      {"a capital letter", "H", 39, true},
      {"a digit, as the keypad gives with NumLock", "2", 39, true},
      {"Enter", "\r", 39, true},
      {"F1", "\x1bOP", 39, true},
      {"F5", "\x1b[15~", 39, true},
      {"Insert", "\x1b[2~", 39, true},
      {"Alt with another letter", "\x1bq", 39, true},
      {"the keys still act after those", "\x1b[B", 38, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    run.send(step.keys);
    const ScreenExpectation want = view_at(lines, step.cur_line);
    run.wait_until([&] { return want.matches(run.screen()); });
    if (step.no_change) after_round_trip(run, want);
    ASSERT_TRUE(screen_matches(run.screen(), want)) << "want cur_line " << step.cur_line;
    ASSERT_TRUE(run.running()) << describe(run.exit_status());
  }
  EXPECT_TRUE(screen_matches(run.screen(), expected_frame()));

  // Esc alone changes nothing, and the key after it acts as itself: the view holds a lone Esc
  // for the key after it, however long, so Down one line from where the view stood shows both.
  run.send("\x1b");
  run.send("\x1b[B");
  run.wait_until([&] { return view_at(lines, 37).matches(run.screen()); });
  EXPECT_TRUE(screen_matches(run.screen(), view_at(lines, 37))) << "Down after a lone Esc";
  ASSERT_TRUE(run.running()) << describe(run.exit_status());

  // Esc, and x well after the escape delay, is Alt-X for a terminal that sends no Alt. The
  // pause is part of the typing, not a wait for the screen: were the viewer slow to read the
  // Esc, it would see Esc x together, which is Alt-X as well.
  run.send("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  ASSERT_TRUE(run.running());
  run.send("x");
  ASSERT_TRUE(run.wait_for_exit()) << "Esc then x did not end the run:\n" << run.screen().dump();
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

// A link that splits a key's sequence (ssh on a busy line) delivers its two parts some
// milliseconds apart: the key still acts as one.
TEST_P(ViewKeysTest, AKeySplitInTwoStillActsAsOneKey) {
  const auto log = write_log("CALLER", caller_log(RECORDS));
  const std::vector<std::string> lines = caller_lines(RECORDS);
  PtySession run(viewer(), {.args = {log.string()}});
  ASSERT_TRUE(run.wait_until([&] { return view_at(lines, NEWEST_PAGE).matches(run.screen()); }))
      << screen_matches(run.screen(), view_at(lines, NEWEST_PAGE)).message();

  const struct Split {
    const char* what;
    const char* first;
    const char* second;
    int cur_line;  // afterwards
  } splits[] = {
      {"Down", "\x1b[", "B", 39},
      {"Up, application mode", "\x1bO", "A", 40},
      {"PgDn", "\x1b[6", "~", 22},
      {"Home", "\x1b[1", "~", NEWEST_PAGE},
  };
  int cur_line = NEWEST_PAGE;
  for (const Split& split : splits) {
    SCOPED_TRACE(split.what);
    // The pause is part of the typing, not a wait for the screen.
    run.send(split.first);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    run.send(split.second);
    // The help shows only once the viewer has acted on the key before it, and puts back the
    // view as the key left it: moved, or where it stood if the key came apart.
    run.send("\x1bh");
    ASSERT_TRUE(run.wait_for_text(LOG_INTERIOR.top + 18, "Press any key to exit from help")) << run.screen().dump();
    run.send("q");
    const ScreenExpectation moved = view_at(lines, split.cur_line), stood = view_at(lines, cur_line);
    run.wait_until([&] { return moved.matches(run.screen()) || stood.matches(run.screen()); });
    ASSERT_TRUE(screen_matches(run.screen(), moved)) << "want cur_line " << split.cur_line;
    cur_line = split.cur_line;
  }
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

// Counted in bytes: keys that change nothing send nothing. Two runs from the same start send
// the same bytes, one of them with such keys typed before its Down.
TEST_P(ViewKeysTest, KeysThatChangeNothingSendNothing) {
  const auto log = write_log("CALLER", caller_log(RECORDS));
  const std::vector<std::string> lines = caller_lines(RECORDS);
  const auto bytes_sent = [&](const std::string& keys_before_down) {
    PtySession run(viewer(), {.args = {log.string()}});
    EXPECT_TRUE(run.wait_until([&] { return view_at(lines, NEWEST_PAGE).matches(run.screen()); }))
        << run.screen().dump();
    run.send(keys_before_down + "\x1b[B");
    EXPECT_TRUE(run.wait_until([&] { return view_at(lines, NEWEST_PAGE - 1).matches(run.screen()); }))
        << run.screen().dump();
    run.send("\x1bx");
    EXPECT_TRUE(run.wait_for_exit()) << run.screen().dump();
    return run.output();
  };
  const std::string down_alone = bytes_sent("");
  // Up and PgUp on the newest page, a letter, F1, Insert.
  const std::string after_idle_keys = bytes_sent("\x1b[A\x1b[5~q\x1bOP\x1b[2~");
  EXPECT_EQ(after_idle_keys.size(), down_alone.size());
  EXPECT_TRUE(after_idle_keys == down_alone) << "the runs sent different bytes";
}

INSTANTIATE_TEST_SUITE_P(Viewers, ViewKeysTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
