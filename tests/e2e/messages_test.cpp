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
  const std::filesystem::path fifo = dir_ / "FIFO";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {{"the usage text", {}}, {"the length message of a FIFO", {fifo.string()}}};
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

INSTANTIATE_TEST_SUITE_P(Viewers, MessagesTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
