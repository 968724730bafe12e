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
  for (const char* key : {"\x1b[6~", "\x1b[B", "\x1b[F", "\x1b[A", "\x1b[5~", "\x1b[H", "\x1bh", "q"}) {
    run.send(key);
    run.wait_until([] { return false; }, std::chrono::milliseconds(300));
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
