// The terminal's signals keep their Unix meaning during the view: the ones that end the run
// give the terminal back first, Ctrl-Z suspends with the terminal given back and draws the
// screen again on resume, and a terminal that goes away ends the run without spinning.
#include <signal.h>

#include <iostream>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 30;

class SignalsTest : public ViewerTest {
 protected:
  void SetUp() override { log_ = write_log("CALLER", caller_log(RECORDS)); }

  // Waits for the first page and moves one line down, so that a redraw has a view to keep.
  static void reach_the_view(PtySession& run) {
    ScreenExpectation want = expected_frame();
    const ScreenExpectation rows = log_window_showing(lines_in_view(caller_lines(RECORDS), RECORDS - 21));
    run.send("\x1b[B");
    ASSERT_TRUE(run.wait_until([&] { return want.matches(run.screen()) && rows.matches(run.screen()); }))
        << run.screen().dump();
  }

  std::filesystem::path log_;
};

TEST_P(SignalsTest, EndingSignalsGiveTheTerminalBack) {
  for (const EndingSignal& c : ENDING_SIGNALS) {
    SCOPED_TRACE(c.what);
    PtySession run(viewer(), {.args = {log_.string()}});
    reach_the_view(run);
    send_ending_signal(run, c);
    ASSERT_TRUE(run.wait_for_exit()) << "still running:\n" << run.screen().dump();
    EXPECT_TRUE(ended_by_signal(run, c.sig));
    EXPECT_TRUE(terminal_given_back(run));
    std::cout << "[ ended    ] " << c.what << ": " << describe(run.exit_status()) << "\n";
  }
}

TEST_P(SignalsTest, CtrlZSuspendsAndTheViewComesBackOnResume) {
  PtySession run(viewer(), {.args = {log_.string()}, .job_control = true});
  reach_the_view(run);
  const ScreenExpectation before = screen_as_it_is(run.screen());

  run.send("\x1a");
  ASSERT_TRUE(run.wait_for_stop()) << "Ctrl-Z did not stop the program: "
                                   << (run.running() ? "still running" : describe(run.exit_status()));
  EXPECT_TRUE(terminal_given_back(run)) << "while suspended";

  run.resume();
  // The cursor is hidden again once the program waits for a key, which may be a write after
  // the picture's.
  ASSERT_TRUE(run.wait_until([&] {
    return !run.stopped() && run.screen().alt_screen() && before.matches(run.screen()) &&
           !run.screen().cursor_visible();
  })) << (run.stopped() ? "still stopped\n" : "")
      << (run.screen().cursor_visible() ? "the cursor not hidden again\n" : "")
      << screen_matches(run.screen(), before).message();

  // The keys work as before, and the end gives the terminal back once more.
  const ScreenExpectation down = log_window_showing(lines_in_view(caller_lines(RECORDS), RECORDS - 22));
  run.send("\x1b[B");
  run.wait_until([&] { return down.matches(run.screen()); });
  EXPECT_TRUE(screen_matches(run.screen(), down));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

TEST_P(SignalsTest, CtrlZAfterARedrawAndAStepGivesTheCursorBack) {
  // After Home the drawing ends beside the bottom of the log window, where the scroll of the
  // next step begins.
  PtySession run(viewer(), {.args = {log_.string()}, .job_control = true});
  reach_the_view(run);
  const std::vector<std::string> lines = caller_lines(RECORDS);
  run.send("\x1b[H");
  ASSERT_TRUE(run.wait_until([&] { return log_window_showing(lines_in_view(lines, RECORDS - 20)).matches(run.screen()); }));
  run.send("\x1b[B");
  ASSERT_TRUE(run.wait_until([&] { return log_window_showing(lines_in_view(lines, RECORDS - 21)).matches(run.screen()); }));
  run.send("\x1a");
  ASSERT_TRUE(run.wait_for_stop());
  EXPECT_TRUE(terminal_given_back(run)) << "while suspended";
  run.resume();
  const ScreenExpectation rows = log_window_showing(lines_in_view(lines, RECORDS - 21));
  ASSERT_TRUE(run.wait_until([&] { return !run.stopped() && run.screen().alt_screen() && rows.matches(run.screen()); }));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

TEST_P(SignalsTest, HangUpEndsTheRunWithoutSpinning) {
  const struct {
    const char* what;
    std::vector<int> ignored;
    bool ends_by_sighup;  // else how it ends is the program's choice, as long as it does
  } cases[] = {
      {"SIGHUP delivered", {}, true},
      {"SIGHUP ignored, as under nohup: only the reads fail", {SIGHUP}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession run(viewer(), {.args = {log_.string()}, .ignored_signals = c.ignored});
    reach_the_view(run);
    run.hang_up();
    ASSERT_TRUE(run.wait_for_exit()) << "still running after the hang-up";
    // Busy-looping on a dead terminal for the whole wait would take seconds of CPU.
    EXPECT_LT(run.exit_status().cpu_time, std::chrono::seconds(2)) << describe(run.exit_status());
    if (c.ends_by_sighup) {
      EXPECT_TRUE(ended_by_signal(run, SIGHUP));
    }
    std::cout << "[ ended    ] hang-up, " << c.what << ": " << describe(run.exit_status()) << ", CPU "
              << run.exit_status().cpu_time.count() << " us\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, SignalsTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
