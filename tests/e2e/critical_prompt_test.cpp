// An I/O error on the log brings up the error box; its answers, end to end.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 30;

class CriticalPromptTest : public ViewerTest {
 protected:
  // The viewer on a log whose first read fails, waiting at the error box;
  // "CALLER.cut": its first read stops 30 bytes into record 20, and the
  // seek back to that record fails. `options_in_front` go before the log.
  std::unique_ptr<PtySession> start_at_the_box(const char* name = "CALLER.eio",
                                               std::vector<std::string> options_in_front = {}) {
    const auto log = write_log(name, caller_log(RECORDS));
    options_in_front.push_back(log.string());
    SpawnOptions options{.args = options_in_front};
    options.environment["LD_PRELOAD"] = FAILING_READS_LIB;
    // A sanitizer build wants its runtime first; the shim only wraps read().
    options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    auto run = std::make_unique<PtySession>(viewer(), options);
    const ScreenExpectation box = ScreenExpectation()
                                      .text(8, 30, "[DOS Critical Error]", 0x4F)
                                      .text(10, 25, "Read fault on the caller log", 0x4F)
                                      .text(13, 21, "[Abort]  [Retry]  [Ignore]  [Cancel]", 0x4F);
    EXPECT_TRUE(run->wait_until([&] { return box.matches(run->screen()); }))
        << run->screen().dump();
    return run;
  }
};

TEST_P(CriticalPromptTest, RetryReadsAgainAndTheViewComesUp) {
  auto run = start_at_the_box();
  run->send("r");
  const ScreenExpectation page = log_window_showing(lines_in_view(caller_lines(RECORDS), RECORDS - 20));
  ASSERT_TRUE(run->wait_until([&] { return page.matches(run->screen()); }))
      << screen_matches(run->screen(), page).message();
  run->send("\x1bx");
  ASSERT_TRUE(run->wait_for_exit());
  EXPECT_TRUE(exited_with(*run, 0));
}

TEST_P(CriticalPromptTest, CancelFailsTheReadAndTheViewShowsEmptyLines) {
  auto run = start_at_the_box();
  run->send("c");
  const ScreenExpectation empty = log_window_showing(std::vector<std::string>(19, ""));
  const ScreenExpectation frame = expected_frame();
  ASSERT_TRUE(run->wait_until([&] { return empty.matches(run->screen()) && frame.matches(run->screen()); }))
      << screen_matches(run->screen(), empty).message();
  run->send("\x1bx");
  ASSERT_TRUE(run->wait_for_exit());
  EXPECT_TRUE(exited_with(*run, 0));
}

TEST_P(CriticalPromptTest, AbortEndsAtOnceWithTheTerminalGivenBack) {
  auto run = start_at_the_box();
  run->send("a");
  ASSERT_TRUE(run->wait_for_exit()) << run->screen().dump();
  EXPECT_TRUE(exited_with(*run, 3));
  EXPECT_TRUE(terminal_given_back(*run));
}

// A failed seek is a failed read: it meets the box on the record it would
// have put the reads back to, and each answer then shows every record in
// its place, or none, never the tail of one record and the start of the
// next.
TEST_P(CriticalPromptTest, AFailedSeekAfterAShortReadMeetsTheBoxOnThatRecord) {
  const std::vector<std::string> lines = caller_lines(RECORDS);
  std::vector<std::string> lost = lines;
  lost[20] = "";
  const std::vector<std::string> cancelled(lines.begin(), lines.begin() + 20);
  const struct {
    const char* answer;
    std::vector<std::string> table;
  } cases[] = {
      {"r", lines},
      {"i", lost},
      {"c", cancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    auto run = start_at_the_box("CALLER.cut");
    run->send(c.answer);
    std::vector<std::string> table = c.table;
    table.resize(RECORDS);
    const ScreenExpectation page = log_window_showing(lines_in_view(table, RECORDS - 20));
    const ScreenExpectation frame = expected_frame();
    ASSERT_TRUE(run->wait_until([&] { return page.matches(run->screen()) && frame.matches(run->screen()); }))
        << screen_matches(run->screen(), page).message();
    run->send("\x1bx");
    ASSERT_TRUE(run->wait_for_exit());
    EXPECT_TRUE(exited_with(*run, 0));
  }
}

// A search that meets a failed read stops there, and says so on the border; Retry reads on.
TEST_P(CriticalPromptTest, ASearchStopsAtAReadThatFailed) {
  const struct {
    const char* answer;
    std::string title;
    std::vector<std::string> shown;
  } answers[] = {
      {"c", " -e \"record 001\": a read failed, the search stopped ", std::vector<std::string>(19, "")},
      {"r", " -e \"record 001\" ", {caller_lines(RECORDS)[1]}},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer);
    auto run = start_at_the_box("CALLER.eio", {"-e", "record 001"});
    run->send(a.answer);
    ScreenExpectation want = log_window_showing(a.shown);
    want.text(LOG_INTERIOR.top - 1, LOG_INTERIOR.left + 1, a.title, 0x71);
    ASSERT_TRUE(run->wait_until([&] { return want.matches(run->screen()); }))
        << screen_matches(run->screen(), want).message();
    run->send("\x1bx");
    ASSERT_TRUE(run->wait_for_exit());
    EXPECT_TRUE(exited_with(*run, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, CriticalPromptTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
