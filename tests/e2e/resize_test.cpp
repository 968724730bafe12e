// The terminal's window resized under the view: the 80 x 25 picture centred in a larger
// terminal with the rest blank, cut to the rows and columns that fit in a smaller one, and the
// same picture again once the size is back.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 30;
constexpr std::uint8_t BLANK = 0x07;

// Every cell of a terminal of `rows` x `cols` that the picture from `origin` leaves uncovered.
::testing::AssertionResult rest_is_blank(const VtermScreen& screen, Origin origin) {
  for (int row = 0; row < screen.rows(); ++row) {
    for (int col = 0; col < screen.cols(); ++col) {
      const bool in_picture = row >= origin.row && row < origin.row + SCREEN_ROWS && col >= origin.col &&
                              col < origin.col + SCREEN_COLS;
      const Cell cell = screen.cell(row, col);
      if (in_picture || (cell.ch == ' ' && cell.attr == BLANK && !cell.bright_background)) continue;
      return ::testing::AssertionFailure() << "row " << row << " col " << col << " holds '"
                                           << screen.row_text(row) << "'\n" << screen.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

class ResizeTest : public ViewerTest {};

TEST_P(ResizeTest, ThePictureFollowsTheTerminalsSize) {
  const auto log = write_log("CALLER", caller_log(RECORDS));
  PtySession run(viewer(), {.args = {log.string()}});
  const ScreenExpectation frame = expected_frame();
  const ScreenExpectation moved = log_window_showing(lines_in_view(caller_lines(RECORDS), RECORDS - 21));
  run.wait_until([&] { return frame.matches(run.screen()); });
  run.send("\x1b[B");
  ASSERT_TRUE(run.wait_until([&] { return frame.matches(run.screen()) && moved.matches(run.screen()); }))
      << run.screen().dump();
  const ScreenExpectation picture = screen_as_it_is(run.screen());

  {
    SCOPED_TRACE("100 x 30: centred");
    run.resize(30, 100);
    const Origin centred{2, 10};
    run.wait_until([&] { return picture.matches(run.screen(), centred) && rest_is_blank(run.screen(), centred); });
    EXPECT_TRUE(screen_matches(run.screen(), picture, centred));
    EXPECT_TRUE(rest_is_blank(run.screen(), centred));
  }
  {
    SCOPED_TRACE("60 x 20: the rows and columns that fit");
    run.resize(20, 60);
    ScreenExpectation fitting = picture;
    fitting.ignore({20, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1}).ignore({0, 60, 19, SCREEN_COLS - 1});
    run.wait_until([&] { return fitting.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), fitting));
  }
  {
    SCOPED_TRACE("back to 80 x 25");
    run.resize(SCREEN_ROWS, SCREEN_COLS);
    run.wait_until([&] { return picture.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), picture));
  }
  ASSERT_TRUE(run.running()) << describe(run.exit_status());

  // Nothing in the view moved: the next key goes on from the same line.
  const ScreenExpectation next = log_window_showing(lines_in_view(caller_lines(RECORDS), RECORDS - 22));
  run.send("\x1b[B");
  run.wait_until([&] { return next.matches(run.screen()); });
  EXPECT_TRUE(screen_matches(run.screen(), next));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

// The terminal resized while the viewer is suspended, which it cannot see then: on `fg` it
// takes the size the terminal has come back with.
TEST_P(ResizeTest, AResizeWhileSuspendedIsTakenOnResume) {
  const auto log = write_log("CALLER", caller_log(RECORDS));
  PtySession run(viewer(), {.args = {log.string()}, .job_control = true});
  const ScreenExpectation frame = expected_frame();
  const ScreenExpectation first = log_window_showing(lines_in_view(caller_lines(RECORDS), RECORDS - 20));
  ASSERT_TRUE(run.wait_until([&] { return frame.matches(run.screen()) && first.matches(run.screen()); }))
      << run.screen().dump();
  const ScreenExpectation picture = screen_as_it_is(run.screen());

  const auto suspend_resize_resume = [&](int rows, int cols) {
    run.send("\x1a");
    ASSERT_TRUE(run.wait_for_stop()) << (run.running() ? "still running" : describe(run.exit_status()));
    run.resize(rows, cols);
    run.resume();
  };
  {
    SCOPED_TRACE("100 x 40: centred");
    suspend_resize_resume(40, 100);
    const Origin centred{7, 10};
    run.wait_until([&] {
      return run.screen().alt_screen() && picture.matches(run.screen(), centred) && rest_is_blank(run.screen(), centred);
    });
    EXPECT_TRUE(screen_matches(run.screen(), picture, centred));
    EXPECT_TRUE(rest_is_blank(run.screen(), centred));
  }
  {
    SCOPED_TRACE("80 x 20: the top rows");
    suspend_resize_resume(20, 80);
    ScreenExpectation top_rows = picture;
    top_rows.ignore({20, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1});
    run.wait_until([&] { return run.screen().alt_screen() && top_rows.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), top_rows));
  }
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

// What a run is given, one at a time, each taken in before the next.
struct Step {
  enum Kind { key, resize, suspend_resize_resume } kind;
  const char* keys = "";  // for a key
  int rows = SCREEN_ROWS, cols = SCREEN_COLS;  // for a resize
};
Step key(const char* keys) { return {Step::key, keys}; }
Step resize_to(int rows, int cols) { return {Step::resize, "", rows, cols}; }
Step suspended_to(int rows, int cols) { return {Step::suspend_resize_resume, "", rows, cols}; }

// Until the program waits for a key with all it wrote on the screen.
void settle(PtySession& run) { run.wait_until([] { return false; }); }

void take(PtySession& run, const Step& step) {
  switch (step.kind) {
    case Step::key: run.send(step.keys); break;
    case Step::resize: run.resize(step.rows, step.cols); break;
    case Step::suspend_resize_resume:
      run.send("\x1a");
      ASSERT_TRUE(run.wait_for_stop()) << (run.running() ? "still running" : describe(run.exit_status()));
      run.resize(step.rows, step.cols);
      run.resume();
      ASSERT_TRUE(run.wait_until([&] { return !run.stopped() && run.screen().alt_screen(); }));
      break;
  }
  settle(run);
}

// Whatever changed while rows or columns were out of sight is on the screen once the terminal
// is 80 x 25 again: cell for cell what a run that took the same keys at 80 x 25 shows.
TEST_P(ResizeTest, BackAtFullSizeTheScreenIsAsIfItHadNeverShrunk) {
  constexpr int LOG_RECORDS = 60;
  const auto log = write_log("CALLER", caller_log(LOG_RECORDS));
  const char* const DOWN = "\x1b[B";
  const char* const PGDN = "\x1b[6~";
  const char* const END = "\x1b[F";
  const char* const HOME = "\x1b[H";
  const char* const HELP = "\x1bh";
  const char* const ESC = "\x1b";
  const struct {
    const char* what;
    int start_rows, start_cols;
    std::vector<Step> steps;  // the last grows back to 80 x 25
  } cases[] = {
      {"help, 80 x 20, Esc", 25, 80, {key(HELP), resize_to(20, 80), key(ESC), resize_to(25, 80)}},
      {"80 x 15, Down three times", 25, 80, {resize_to(15, 80), key(DOWN), key(DOWN), key(DOWN), resize_to(25, 80)}},
      {"started at 80 x 15", 15, 80, {resize_to(25, 80)}},
      {"End, 80 x 15, Home", 25, 80, {key(END), resize_to(15, 80), key(HOME), resize_to(25, 80)}},
      {"80 x 10, PgDn", 25, 80, {resize_to(10, 80), key(PGDN), resize_to(25, 80)}},
      {"60 x 12, Down, PgDn, help, Esc, End", 25, 80,
       {resize_to(12, 60), key(DOWN), key(PGDN), key(HELP), key(ESC), key(END), resize_to(25, 80)}},
      {"started at 50 x 8, PgDn, Home, Down", 8, 50, {key(PGDN), key(HOME), key(DOWN), resize_to(25, 80)}},
      {"Ctrl-Z, 60 x 12, fg, PgDn, Down", 25, 80,
       {suspended_to(12, 60), key(PGDN), key(DOWN), resize_to(25, 80)}},
      {"80 x 15, Down, Ctrl-Z, 80 x 25, fg", 25, 80, {resize_to(15, 80), key(DOWN), suspended_to(25, 80)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession steady(viewer(), {.args = {log.string()}});
    settle(steady);
    for (const Step& step : c.steps) {
      if (step.kind == Step::key) take(steady, step);
    }
    const ScreenExpectation want = screen_as_it_is(steady.screen());

    PtySession run(viewer(), {.args = {log.string()}, .rows = c.start_rows, .cols = c.start_cols, .job_control = true});
    settle(run);
    for (const Step& step : c.steps) {
      ASSERT_NO_FATAL_FAILURE(take(run, step));
    }
    run.wait_until([&] { return want.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), want));
    ASSERT_TRUE(run.running()) << describe(run.exit_status());
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, ResizeTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
