// The terminals a sysop meets from afar: a link that stalls, Ctrl-S typed by habit, a
// terminal that takes xterm's name but ignores its repeat, a window narrower than the
// picture; and what the terminal is left with whenever the viewer waits: the pen at its
// defaults, the hidden cursor at the top left.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 60;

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

  // How a stall went; see stall_until_pictures_wait().
  struct Stall {
    int steps = 0;             // keys and resizes until pictures found the buffers full
    int cur_line = 0;          // where the view is after them
    long largest_picture = 0;  // bytes, of those the terminal's buffers took
    long written_at_stall = 0;      // by the program
    std::size_t read_at_stall = 0;  // by the terminal
    long cpu_ticks_at_stall = 0;
    std::chrono::steady_clock::time_point wall_at_stall{};
    long cpu_ticks = 0, wall_ticks = 0;  // from the stall until count() was last called

    void count(const PtySession& run) {
      cpu_ticks = run.cpu_ticks() - cpu_ticks_at_stall;
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_at_stall;
      wall_ticks = std::lround(wall.count() * static_cast<double>(sysconf(_SC_CLK_TCK)));
    }
  };
  // From the first page on, the terminal stops reading; keys and resizes follow until pictures
  // find its buffers full, then more whole pictures (resizes, three at least) that the program
  // must keep back while it waits for the terminal. The terminal has its first size at the end.
  ::testing::AssertionResult stall_until_pictures_wait(PtySession& run, Stall& stall) const {
    const ::testing::AssertionResult first_page = settles_on(run, view(RECORDS - 20));
    if (!first_page) return first_page;
    stall.cur_line = RECORDS - 20;
    run.stall_output(true);
    stall.written_at_stall = run.bytes_written();
    stall.read_at_stall = run.output().size();
    stall.cpu_ticks_at_stall = run.cpu_ticks();
    stall.wall_at_stall = std::chrono::steady_clock::now();
    const auto not_asleep = [&](const char* when) {
      stall.count(run);
      return ::testing::AssertionFailure() << "not back in the wait for a key" << when << "; CPU " << stall.cpu_ticks
                                           << " ticks of " << stall.wall_ticks << " since the stall";
    };
    // Each a picture; a resize a whole one.
    struct Step {
      const char* key;  // else a resize to `rows`
      int rows;
      int lines;  // how far the key moves the view
    };
    const Step steps[] = {{"\x1b[B", 0, -1}, {nullptr, SCREEN_ROWS - 1, 0}, {"\x1b[A", 0, 1}, {nullptr, SCREEN_ROWS, 0}};
    int rows = SCREEN_ROWS;
    // Back in the wait for a key: what the terminal's buffers took of what it wrote.
    const auto step_taken = [&](const Step& step) {
      const long written = run.bytes_written();
      if (step.key != nullptr) {
        run.send(step.key);
      } else {
        run.resize(step.rows, SCREEN_COLS);
        rows = step.rows;
      }
      stall.cur_line += step.lines;
      if (!run.wait_until([&] { return run.asleep(); })) return std::optional<long>{};
      return std::optional<long>{run.bytes_written() - written};
    };
    // Full once two pictures in a row find no room: the system may free some a moment after
    // a write that found none. A few bytes are no picture (a resize's wake-up, say).
    constexpr long LESS_THAN_A_PICTURE = 16;
    for (int in_a_row = 0; in_a_row < 2;) {
      if (stall.steps == 1000) return ::testing::AssertionFailure() << "the terminal's buffers never filled";
      const auto taken = step_taken(steps[stall.steps++ % std::size(steps)]);
      if (!taken) return not_asleep("");
      in_a_row = *taken < LESS_THAN_A_PICTURE ? in_a_row + 1 : 0;
      stall.largest_picture = std::max(stall.largest_picture, *taken);
    }
    long written_held = 0;
    for (int held = 0; held < 3 || rows != SCREEN_ROWS; ++held) {
      const auto taken = step_taken({nullptr, rows == SCREEN_ROWS ? SCREEN_ROWS - 1 : SCREEN_ROWS, 0});
      if (!taken) return not_asleep(", with a picture held");
      written_held += *taken;
    }
    if (written_held >= stall.largest_picture) {
      return ::testing::AssertionFailure() << written_held << " bytes written with pictures held";
    }
    stall.count(run);
    return ::testing::AssertionSuccess();
  }

  std::filesystem::path log_;
};

// A count of ticks, not a time: a wait that spins uses as many as pass.
::testing::AssertionResult slept_while_stalled(const auto& stall) {
  if (stall.cpu_ticks <= stall.wall_ticks / 4 + 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << stall.cpu_ticks << " ticks of CPU in " << stall.wall_ticks
                                       << " while the terminal took nothing";
}

TEST_P(FarTerminalsTest, OverAStalledLinkPicturesWaitAndTheLatestComesOnceItDrains) {
  const struct {
    const char* what;
    bool alt_x_while_stalled;
  } cases[] = {
      {"read again, then Alt-X", false},
      // The end waits for the terminal, asleep, and then gives it back without a picture.
      {"Alt-X, then read again", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession run(viewer(), {.args = {log_.string()}});
    const std::size_t before = run.output().size();
    Stall stall;
    ASSERT_TRUE(stall_until_pictures_wait(run, stall));
    if (c.alt_x_while_stalled) {
      run.send("\x1bx");
      ASSERT_TRUE(run.wait_until([&] { return run.waits_to_write(); })) << "not waiting for the terminal";
      stall.count(run);
    }
    EXPECT_TRUE(slept_while_stalled(stall));
    const long written = run.bytes_written() - stall.written_at_stall;
    run.stall_output(false);
    if (!c.alt_x_while_stalled) {
      ASSERT_TRUE(settles_on(run, view(stall.cur_line)));
      run.send("\x1bx");
    }
    ASSERT_TRUE(run.wait_for_exit());
    // The rest of the picture that found the buffers full, then the latest, not every one since.
    const long after = static_cast<long>(run.output().size() - stall.read_at_stall) - written;
    EXPECT_LE(after, 2 * stall.largest_picture) << "bytes once the terminal read again";
    EXPECT_TRUE(exited_with(run, 0));
    EXPECT_TRUE(terminal_given_back(run));
    EXPECT_TRUE(whole_sequences(std::string_view(run.output()).substr(before), false));
    std::cout << "[ stalled  ] " << c.what << ": " << stall.steps << " steps, CPU " << stall.cpu_ticks << " of "
              << stall.wall_ticks << " ticks; " << after << " bytes once read again, the largest picture "
              << stall.largest_picture << "\n";
  }
}

TEST_P(FarTerminalsTest, AStalledLinkThatComesBackAfterAnEndingSignalGetsWholeSequencesThenTheTerminal) {
  const struct {
    const char* what;
    bool room_before_the_signal;
  } links[] = {
      {"the link comes back after the end", false},
      // The terminal takes part of a write, then has room, then the signal comes: what
      // follows is readable only after the rest of the sequence that the write cut.
      {"the link comes back before the signal", true},
  };
  for (const auto& link : links) {
    for (const EndingSignal& signal : ENDING_SIGNALS) {
      SCOPED_TRACE(std::string(link.what) + ", " + signal.what);
      PtySession run(viewer(), {.args = {log_.string()}});
      const std::size_t before = run.output().size();
      Stall stall;
      ASSERT_TRUE(stall_until_pictures_wait(run, stall));
      EXPECT_TRUE(slept_while_stalled(stall));
      bool cut_inside = false;
      if (link.room_before_the_signal) {
        run.freeze(true);
        run.stall_output(false);
        cut_inside = !whole_sequences(std::string_view(run.output()).substr(before), false);
      }
      send_ending_signal(run, signal);
      if (link.room_before_the_signal) run.freeze(false);
      const bool ended = run.wait_until([&] { return !run.running(); }, std::chrono::seconds(1));
      run.stall_output(false);
      ASSERT_TRUE(ended) << "still running a second after the signal";
      ASSERT_TRUE(run.wait_for_exit());
      EXPECT_TRUE(ended_by_signal(run, signal.sig));
      EXPECT_TRUE(terminal_given_back(run));
      // Where the terminal took nothing more, the rescue can only drop what waited for it,
      // and cancel the sequence that the terminal still has part of.
      EXPECT_TRUE(whole_sequences(std::string_view(run.output()).substr(before), !link.room_before_the_signal));
      std::cout << "[ stalled  ] " << link.what << ", " << signal.what << ": " << stall.steps << " steps, CPU "
                << stall.cpu_ticks << " of " << stall.wall_ticks << " ticks"
                << (link.room_before_the_signal ? cut_inside ? ", cut inside a sequence" : ", cut between two" : "")
                << "\n";
    }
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
