// Refusals that say what failed: too little memory, too few file descriptors, a terminal
// description that cannot be read. Each ends with its message on the user's own screen and
// the terminal given back; never with an abort.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

// The viewer under `limit` (ulimit's options; none when empty), started by the shell. A
// descriptor the test's own runner left open as 3 is closed: the viewer starts with its three.
SpawnOptions limited(const std::string& viewer, const std::string& limit, const std::string& log, int rows = SCREEN_ROWS,
                     int cols = SCREEN_COLS) {
  const std::string run = "exec \"$0\" \"$@\"";
  return {.args = {"-c", "exec 3<&- && " + (limit.empty() ? run : "ulimit " + limit + " && " + run), viewer, log},
          .rows = rows,
          .cols = cols};
}

// The row of the screen that holds `text`, or -1.
int row_with(const PtySession& run, const std::string& text) {
  for (int row = 0; row < run.screen().rows(); ++row) {
    if (run.screen().row_text(row).find(text) != std::string::npos) return row;
  }
  return -1;
}

#ifdef TARNWICK_SANITIZED
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

class RefusalsTest : public ViewerTest {};

// Address space limits from where the program cannot even be loaded up to where it shows the
// view. A large terminal takes the presenter a large picture, so that between the two, memory
// runs out after start-up's own check: as the first picture is built.
TEST_P(RefusalsTest, MemoryRunningShortAnywhereIsRefusedNeverAborted) {
  if (SANITIZED) GTEST_SKIP() << "a sanitizer reserves more address space than any limit allows";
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

// setupterm says no more than that it found no entry; the refusal tells which of these it was.
TEST_P(RefusalsTest, ATerminalTypeThatCannotBeReadIsToldApart) {
  const auto log = write_log("CALLER", caller_log(30));
  const std::filesystem::path terminfo = dir_ / "terminfo";
  std::filesystem::create_directories(terminfo / "t");
  write_file(terminfo / "t" / "tarnwick-damaged", "not a terminfo entry\n");
  struct Case {
    const char* what;
    std::string term;
    std::string limit;  // a ulimit the viewer runs under, or empty
    std::string message;
  } cases[] = {
      {"no file descriptor left once the terminal is open", "xterm-256color", "-n 4",
       "Too many open files to read the terminal type's terminfo entry -- exiting!"},
      {"an entry that is there but damaged", "tarnwick-damaged", "",
       "Terminal type's terminfo entry cannot be read, see TERM -- exiting!"},
      {"no entry at all", "tarnwick-no-such-terminal", "", "Unknown terminal type, see TERM -- exiting!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A sanitizer's runtime needs descriptors of its own to report with.
    if (SANITIZED && !c.limit.empty()) continue;
    SpawnOptions options = limited(viewer(), c.limit, log.string());
    options.stderr_file = dir_ / "stderr";
    options.environment["TERM"] = c.term;
    options.environment["TERMINFO"] = terminfo.string();
    PtySession run("/bin/sh", options);
    ASSERT_TRUE(run.wait_for_exit()) << run.screen().dump();
    EXPECT_TRUE(exited_with(run, 255));
    EXPECT_EQ(read_file(dir_ / "stderr"), "\n" + c.message + "\a\n");
    EXPECT_EQ(run.output(), "") << "the terminal was written to";
    EXPECT_TRUE(terminal_given_back(run));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, RefusalsTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
