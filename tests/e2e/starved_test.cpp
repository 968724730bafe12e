// Runs on a starved machine: too little memory, too few file descriptors. Each ends with a
// refusal that says what ran short, with the terminal given back and the message on the
// user's own screen; never with an abort.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

// The viewer under `limit` (a ulimit option and its value), started by the shell.
SpawnOptions limited(const std::string& viewer, const std::string& limit, const std::string& log, int rows = SCREEN_ROWS,
                     int cols = SCREEN_COLS) {
  return {.args = {"-c", "ulimit " + limit + " && exec \"$0\" \"$@\"", viewer, log}, .rows = rows, .cols = cols};
}

// The row of the screen that holds `text`, or -1.
int row_with(const PtySession& run, const std::string& text) {
  for (int row = 0; row < run.screen().rows(); ++row) {
    if (run.screen().row_text(row).find(text) != std::string::npos) return row;
  }
  return -1;
}

class StarvedTest : public ViewerTest {};

// Address space limits from where the program cannot even be loaded up to where it shows the
// view. A large terminal takes the presenter a large picture, so that between the two, memory
// runs out after start-up's own check: as the first picture is built.
TEST_P(StarvedTest, MemoryRunningShortAnywhereIsRefusedNeverAborted) {
#ifdef TARNWICK_SANITIZED
  GTEST_SKIP() << "a sanitizer reserves more address space than any limit allows";
#endif
  const auto log = write_log("CALLER", caller_log(300));
  const std::string refusal = "Insufficient memory for program -- exiting!";
  int refused_early = 0, refused_late = 0;
  bool viewed = false;
  for (int kib = 2048; kib <= 65536 && !viewed; kib += 64) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    PtySession run("/bin/sh", limited(viewer(), "-v " + std::to_string(kib), log.string(), 200, 500));
    // Where the locale cannot be set for want of memory the frame has plainer lines: the help
    // hint on the bottom row of the log window shows the view is up.
    ASSERT_TRUE(run.wait_until([&] { return !run.running() || row_with(run, "ALT-H = HELP") >= 0; }))
        << run.screen().dump();
    if (run.running()) {
      run.send("\x1bx");
      ASSERT_TRUE(run.wait_for_exit()) << run.screen().dump();
      EXPECT_TRUE(exited_with(run, 0));
      viewed = true;
      continue;
    }
    ASSERT_FALSE(run.exit_status().signalled) << describe(run.exit_status()) << "\n" << run.screen().dump();
    // Too little for the loader to map the libraries or set up the first thread: the program
    // never starts (127 is the loader's status, never the program's).
    if (run.exit_status().code == 127) continue;
    ASSERT_TRUE(exited_with(run, 254)) << run.screen().dump();
    EXPECT_TRUE(terminal_given_back(run));
    EXPECT_GE(row_with(run, refusal), 0) << "the refusal is not on the user's screen:\n" << run.screen().dump();
    ++(run.screen().alt_screen_ever() ? refused_late : refused_early);
  }
  EXPECT_TRUE(viewed) << "no limit tried was enough to show the view";
  EXPECT_GT(refused_late, 0) << "no limit tried ran out after full-screen mode began (" << refused_early
                             << " ran out before)";
}

INSTANTIATE_TEST_SUITE_P(Viewers, StarvedTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
