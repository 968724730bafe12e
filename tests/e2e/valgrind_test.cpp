// One whole session of the viewer under valgrind's memcheck: every key, the
// help, and Alt-X, with no memory error and nothing leaked.
#include <fstream>
#include <sstream>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

TEST(ValgrindTest, ASessionThroughEveryKeyIsClean) {
#ifndef VALGRIND_BIN
  GTEST_SKIP() << "valgrind is not installed, or this is a sanitizer build";
#else
  TempDir dir;
  const auto log = dir.path() / "CALLER";
  write_file(log, caller_log(100));
  const auto report = dir.path() / "memcheck.txt";
  PtySession run(VALGRIND_BIN,
                 {.args = {"--quiet", "--error-exitcode=99", "--leak-check=full",
                           "--show-leak-kinds=definite,indirect",
                           "--errors-for-leak-kinds=definite,indirect",
                           "--log-file=" + report.string(), TARNWICK_BIN, log.string()}});
  const std::chrono::milliseconds slow{60000};
  const ScreenExpectation frame = expected_frame();
  ASSERT_TRUE(run.wait_until([&] { return frame.matches(run.screen()); }, slow))
      << run.screen().dump();
  // Each key's picture is waited for before the next key goes: 100 lines, the newest page at
  // 80, 18 lines a page.
  const std::vector<std::string> lines = caller_lines(100);
  const auto view_at = [&](int cur_line) { return log_window_showing(lines_in_view(lines, cur_line)); };
  const struct {
    const char* key;
    int cur_line;  // afterwards; -2: the help is open
  } steps[] = {{"\x1b[6~", 62}, {"\x1b[B", 61}, {"\x1b[F", -1}, {"\x1b[A", 0},
               {"\x1b[5~", 18}, {"\x1b[H", 80}, {"\x1bh", -2}, {"q", 80}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key + 1);
    run.send(step.key);
    if (step.cur_line == -2) {
      ASSERT_TRUE(run.wait_for_text(LOG_INTERIOR.top + 18, "Press any key to exit from help", slow))
          << run.screen().dump();
    } else {
      const ScreenExpectation want = view_at(step.cur_line);
      ASSERT_TRUE(run.wait_until([&] { return want.matches(run.screen()); }, slow))
          << screen_matches(run.screen(), want).message();
    }
  }
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit(slow)) << run.screen().dump();
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(exited_with(run, 0)) << text.str();
  EXPECT_EQ(text.str(), "") << "memcheck reported";
  EXPECT_TRUE(terminal_given_back(run));
#endif
}

}  // namespace
}  // namespace e2e
