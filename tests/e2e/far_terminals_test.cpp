// The terminals a sysop meets from afar: a link that stalls, Ctrl-S typed by habit, a
// terminal that takes xterm's name but ignores its repeat, a window narrower than the
// picture; and what the terminal is left with whenever the viewer waits: the pen at its
// defaults, the hidden cursor at the top left.
#include <signal.h>

#include <fstream>
#include <iostream>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 60;

// The system call the process is in, from /proc; -1 when it cannot be read.
long current_syscall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;
  return in ? number : -1;
}

// The last SGR (ESC [ ... m) that `bytes` hold.
std::string last_sgr(const std::string& bytes) {
  for (std::size_t at = bytes.rfind("\x1b["); at != std::string::npos;
       at = at == 0 ? std::string::npos : bytes.rfind("\x1b[", at - 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == 'm') return bytes.substr(at, end + 1 - at);
  }
  return {};
}

class FarTerminalsTest : public ViewerTest {
 protected:
  void SetUp() override { log_ = write_log("CALLER", caller_log(RECORDS)); }

  std::vector<std::string> view(int cur_line) const { return lines_in_view(caller_lines(RECORDS), cur_line); }

  // The frame and the log window at `cur_line`, once they are on the screen.
  static ::testing::AssertionResult settles_on(PtySession& run, const std::vector<std::string>& rows) {
    const ScreenExpectation frame = expected_frame();
    const ScreenExpectation window = log_window_showing(rows);
    run.wait_until([&] { return frame.matches(run.screen()) && window.matches(run.screen()); });
    if (!frame.matches(run.screen())) return screen_matches(run.screen(), frame);
    return screen_matches(run.screen(), window);
  }

  std::filesystem::path log_;
};

TEST_P(FarTerminalsTest, AnEndingSignalEndsTheRunWhileTheTerminalTakesNothing) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    PtySession run(viewer(), {.args = {log_.string()}});
    ASSERT_TRUE(settles_on(run, view(RECORDS - 20)));
    run.stall_output(true);
    // A page is 18 pictures; the first that finds the terminal taking nothing waits for it.
    run.send("\x1b[6~");
    constexpr long WRITE = 1, POLL = 7;
    run.wait_until([&] {
      const long call = current_syscall(run.pid());
      return call == -1 || call == WRITE || call == POLL;
    });
    run.send_signal(sig);
    const bool ended = run.wait_for_exit();
    run.stall_output(false);
    ASSERT_TRUE(ended) << "still running with the terminal stalled";
    EXPECT_TRUE(ended_by_signal(run, sig));
    // The leaving strings found no room, but the modes are the user's again.
    const std::vector<std::string> differences = mode_differences(run.modes_before(), run.modes_now());
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
  }
}

TEST_P(FarTerminalsTest, CtrlSAndCtrlQAreKeysThatDoNothing) {
  PtySession run(viewer(), {.args = {log_.string()}});
  ASSERT_TRUE(settles_on(run, view(RECORDS - 20)));
  // With output flow control on, Ctrl-S would hold every picture from here on.
  run.send("\x13");
  run.send("\x1b[B");
  ASSERT_TRUE(settles_on(run, view(RECORDS - 21)));
  run.send("\x11");
  run.send("\x1b[B");
  ASSERT_TRUE(settles_on(run, view(RECORDS - 22)));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

TEST_P(FarTerminalsTest, ATerminalThatIgnoresRepeatsShowsEveryPictureExactly) {
  // The probe's repeat is ignored too, so the viewer must find out and never repeat.
  PtySession run(viewer(), {.args = {log_.string()}, .ignores_repeat = true});
  ASSERT_TRUE(settles_on(run, view(RECORDS - 20)));
  const struct {
    const char* key;
    int cur_line;
  } steps[] = {{"\x1b[6~", RECORDS - 38}, {"\x1b[B", RECORDS - 39}, {"\x1b[H", RECORDS - 20}, {"\x1b[F", -1}};
  for (const auto& step : steps) {
    run.send(step.key);
    ASSERT_TRUE(settles_on(run, view(step.cur_line))) << "after " << ::testing::PrintToString(step.key);
  }
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

TEST_P(FarTerminalsTest, ATerminalThatRepeatsIsSentRepeats) {
  PtySession run(viewer(), {.args = {log_.string()}});
  ASSERT_TRUE(settles_on(run, view(RECORDS - 20)));
  run.send("\x1b[F");
  ASSERT_TRUE(settles_on(run, view(-1)));
  // After the probe (A and three more), the pictures repeat their runs of one glyph.
  const std::string& out = run.output();
  const std::size_t probe = out.find("A\x1b[3b");
  ASSERT_NE(probe, std::string::npos) << "no probe";
  bool repeated = false;
  for (std::size_t at = out.find("\x1b[", probe + 5); at != std::string::npos && !repeated; at = out.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
    repeated = end > at + 2 && end < out.size() && out[end] == 'b';
  }
  EXPECT_TRUE(repeated);
}

TEST_P(FarTerminalsTest, AtEveryWaitForAKeyThePenIsTheTerminalsOwnAndTheCursorAtTheTopLeft) {
  PtySession run(viewer(), {.args = {log_.string()}});
  const auto reset_and_parked = [&] {
    const std::string sgr = last_sgr(run.output());
    return (sgr == "\x1b[m" || sgr == "\x1b[0m") && run.screen().cursor() == std::pair{0, 0};
  };
  const struct {
    const char* key;
    int cur_line;
  } steps[] = {{"", RECORDS - 20}, {"\x1b[B", RECORDS - 21}, {"\x1b[6~", RECORDS - 39}};
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::PrintToString(std::string(step.key)));
    run.send(step.key);
    ASSERT_TRUE(settles_on(run, view(step.cur_line)));
    // The picture's last bytes may come in a read of their own.
    run.wait_until(reset_and_parked);
    EXPECT_TRUE(reset_and_parked()) << "the pen left at " << ::testing::PrintToString(last_sgr(run.output()))
                                    << ", the cursor at row " << run.screen().cursor().first << " col "
                                    << run.screen().cursor().second;
  }
}

TEST_P(FarTerminalsTest, ANarrowWindowShowsThePicturesLeftPart) {
  {
    SCOPED_TRACE("70 columns");
    PtySession run(viewer(), {.args = {log_.string()}, .cols = 70});
    ScreenExpectation frame = expected_frame();
    frame.ignore({0, 70, SCREEN_ROWS - 1, SCREEN_COLS - 1});
    ScreenExpectation window = log_window_showing(view(RECORDS - 20));
    window.ignore({0, 70, SCREEN_ROWS - 1, SCREEN_COLS - 1});
    ASSERT_TRUE(run.wait_until([&] { return frame.matches(run.screen()) && window.matches(run.screen()); }))
        << run.screen().dump();
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
    EXPECT_TRUE(terminal_given_back(run));
  }
  for (const int cols : {40, 41}) {
    SCOPED_TRACE(std::to_string(cols) + " columns");
    PtySession run(viewer(), {.args = {log_.string()}, .cols = cols});
    if (cols == 41) {
      ASSERT_TRUE(run.wait_until([&] { return run.screen().alt_screen(); }));
      run.send("\x1bx");
    }
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, cols == 40 ? 255 : 0)) << run.screen().dump();
    if (cols == 40) {
      EXPECT_NE(run.screen().dump().find("Unsupported 40-column video"), std::string::npos);
    }
  }
}

TEST_P(FarTerminalsTest, WithoutAScreenOfItsOwnTheEndClearsInTheTerminalsColours) {
  auto environment = default_environment();
  environment["TERM"] = "linux";
  PtySession run(viewer(), {.args = {log_.string()}, .environment = environment, .answers_mode_queries = false});
  ASSERT_TRUE(settles_on(run, view(RECORDS - 20)));
  run.wait_until([&] { return run.output().ends_with("\x1b[H\x1b[m\x0f"); });  // the park and the reset
  const std::size_t before = run.output().size();
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  // One reset, then one clear: no blank picture painted in grey on black.
  const std::string end = run.output().substr(before);
  const std::size_t clear = end.rfind("\x1b[H\x1b[J");
  ASSERT_NE(clear, std::string::npos) << ::testing::PrintToString(end);
  const std::string sgr = last_sgr(end.substr(0, clear));
  EXPECT_TRUE(sgr == "\x1b[m" || sgr == "\x1b[0m") << ::testing::PrintToString(end);
  EXPECT_LT(end.size(), 60u) << ::testing::PrintToString(end);
  // What the user sees: a blank screen in the terminal's own colours, not grey on black.
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int col = 0; col < SCREEN_COLS; ++col) {
      const Cell cell = run.screen().cell(row, col);
      ASSERT_TRUE(cell.ch == ' ' && cell.default_fg && cell.default_bg) << "row " << row << " col " << col;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, FarTerminalsTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
