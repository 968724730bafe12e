// The runs that end before the view: the usage text and the open failure, written to a
// redirected standard output while the terminal stays untouched.
#include <sys/stat.h>

#include "cp437_text.h"
#include "pty_session.h"
#include "session_checks.h"
#include "viewers.h"

namespace e2e {
namespace {

class MessagesTest : public ViewerTest {
 protected:
  SpawnOptions redirected(std::vector<std::string> args) const {
    return {.args = std::move(args), .stdout_file = dir_ / "stdout", .stderr_file = dir_ / "stderr"};
  }
  std::string standard_output() const { return read_file(dir_ / "stdout"); }
  std::string standard_error() const { return read_file(dir_ / "stderr"); }

  // Before the view nothing may reach the terminal: no mode change, no full-screen mode.
  void expect_terminal_untouched(const PtySession& run) const {
    EXPECT_EQ(run.output(), "") << "bytes written to the terminal";
    EXPECT_FALSE(run.screen().alt_screen_ever()) << "the alternate screen was entered";
    EXPECT_TRUE(terminal_given_back(run));
  }
};

TEST_P(MessagesTest, WithoutAnArgumentPrintsTheUsageText) {
  PtySession run(viewer(), redirected({}));
  ASSERT_TRUE(run.wait_for_exit());
  // No status of its own: what is left is the result of writing the last line feed.
  EXPECT_TRUE(exited_with(run, 10));

  const std::string head = "\r\nTarnwick v1.1 PCBoard Caller Log Viewer\r\n";
  const std::string tail =
      "\r\n"  // ends the makers' notice, which is the program's own
      "\r\n"
      "This program colorizes and displays a PCBoard 14.x CALLER log file\r\n"
      "in reverse order, so most recent activity is shown first.\r\n"
      "\r\n"
      "Run it by typing:   Tarnwick <filename>\r\n"
      "\r\n"
      "Where <filename> is the name of the caller log to display.\r\n"
      "\r\n"
      "\r\n";
  const std::string out = standard_output();
  ASSERT_TRUE(out.starts_with(head)) << printable(out);
  const std::size_t notice_end = out.find("\r\n", head.size());
  ASSERT_NE(notice_end, std::string::npos) << printable(out);
  const std::string notice = out.substr(head.size(), notice_end - head.size());
  EXPECT_FALSE(notice.empty()) << "line 3 holds the makers' notice";
  EXPECT_EQ(notice.find_first_of("\r\n"), std::string::npos) << "the notice is one line";
  EXPECT_EQ(out, head + notice + tail);

  EXPECT_EQ(standard_error(), "");
  expect_terminal_untouched(run);
}

TEST_P(MessagesTest, UnopenableLogIsNamedInTheMessage) {
  const std::string missing = (dir_ / "no-such-CALLER").string();
  const std::string present = write_log("CALLER", caller_log(25)).string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {"missing file", {missing}, missing},
      {"empty argument", {""}, ""},
      {"only the first argument counts", {missing, present}, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession run(viewer(), redirected(c.args));
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 1));
    EXPECT_EQ(standard_output(), "Unable to open " + c.named + " file\r\n\r\n"
                                 "SHARE.EXE must be loaded to run Tarnwick on a network!\r\n");
    EXPECT_EQ(standard_error(), "");
    expect_terminal_untouched(run);
  }
}

TEST_P(MessagesTest, AMessageThatCannotBeWrittenEndsWith255) {
  // A terminal has no length (a FIFO is read as a stream).
  const std::filesystem::path terminal = dir_ / "TTY";
  std::filesystem::create_symlink("/dev/tty", terminal);
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {{"the usage text", {}}, {"the length message of a terminal", {terminal.string()}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The device takes every write into the buffer and fails it at the flush.
    PtySession run(viewer(), {.args = c.args, .stdout_file = "/dev/full", .stderr_file = dir_ / "stderr"});
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 255));
    EXPECT_EQ(standard_error(), "");
    expect_terminal_untouched(run);
  }
}

// A file's name is data: its control bytes would set the window title, clear the screen and
// reset the terminal. Each shows as '?', and the statuses are those of the name as given
// (for the length message, 33 and the length of the path).
TEST_P(MessagesTest, ControlBytesOfAPathShowAsQuestionMarks) {
  const std::string name = "\x1b]0;PWNED\a\x1b[2J\x1b" "c";
  const std::string shown = "?]0;PWNED??[2J?c";
  // With a CSI of UTF-8 besides: two bytes shown as one '?'.
  const std::filesystem::path terminal = dir_ / (name + "\xc2\x9b" "2J");
  std::filesystem::create_symlink("/dev/tty", terminal);  // a file without a length
  const std::string terminal_path = terminal.string();
  const struct {
    const char* what;
    std::string path;
    int status;
    std::string output;
  } cases[] = {
      {"a log that cannot be opened", "/x/" + name, 1,
       "Unable to open /x/" + shown + " file\r\n\r\nSHARE.EXE must be loaded to run Tarnwick on a network!\r\n"},
      {"a log whose length cannot be taken", terminal_path, static_cast<int>((33 + terminal_path.size()) % 256),
       "Unable to determine size of file " + (dir_ / "").string() + shown + "?2J"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession run(viewer(), {.args = {c.path}});
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, c.status));
    // The terminal adds a CR of its own before each LF.
    std::string output = run.output();
    std::erase(output, '\r');
    std::string expected = c.output;
    std::erase(expected, '\r');
    EXPECT_EQ(output, expected);
    EXPECT_EQ(run.screen().title(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, MessagesTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
