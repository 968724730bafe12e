// The ends of a run that has shown the view: the terminal goes back to the user as it was;
// and the one status that a length sets, which never ends as 0.
#include <sys/stat.h>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

class ExitTest : public ViewerTest {
 protected:
  // The user's screen from before the run: the test's terminal starts blank.
  static void expect_users_screen_back(const PtySession& run) {
    const ScreenExpectation blank =
        ScreenExpectation().fill({0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1}, ' ', 0x07);
    EXPECT_TRUE(screen_matches(run.screen(), blank));
  }
};

TEST_P(ExitTest, AltXEndsTheView) {
  const auto log = write_log("CALLER", caller_log(21));
  PtySession run(viewer(), {.args = {log.string()}});
  const ScreenExpectation frame = expected_frame();
  ASSERT_TRUE(run.wait_until([&] { return frame.matches(run.screen()); }))
      << screen_matches(run.screen(), frame).message();
  ASSERT_TRUE(run.running()) << describe(run.exit_status());

  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit()) << "Alt-X did not end the run:\n" << run.screen().dump();
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
  expect_users_screen_back(run);
}

TEST_P(ExitTest, TheLengthMessagesStatusIsNeverZero) {
  // The status is the length of "Unable to determine size of file PATH" (33 and the path's),
  // cut to a byte: a path of 223 characters makes it 256, which would read as success.
  const struct {
    std::size_t path_length;
    int status;
  } cases[] = {{223, 255}, {222, 255}, {224, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.path_length) + " characters");
    std::string path = (dir_ / "TTY-").string();
    ASSERT_LT(path.size(), c.path_length);
    path.append(c.path_length - path.size(), 'x');
    // A terminal has no length (a FIFO is read as a stream).
    std::filesystem::create_symlink("/dev/tty", path);
    PtySession run(viewer(), {.args = {path}, .stdout_file = dir_ / "stdout"});
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, c.status));
    EXPECT_EQ(read_file(dir_ / "stdout"), "Unable to determine size of file " + path);
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, ExitTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
