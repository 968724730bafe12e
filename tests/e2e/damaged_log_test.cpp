// Logs as they are found on a board: a record still being appended, a Ctrl-Z that a copy
// added, a damaged byte inside a record. Each record stays in its own row, and only a damaged
// record's own line differs.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

// Record `i` of `log` with its byte `at` replaced by `byte`.
std::string with_byte(std::string log, int i, int at, char byte) {
  log.at(static_cast<std::size_t>(i) * 64 + static_cast<std::size_t>(at)) = byte;
  return log;
}

class DamagedLogTest : public ViewerTest {};

TEST_P(DamagedLogTest, EveryRecordStaysOnItsOwnRow) {
  std::vector<std::string> with_short_line = caller_lines(700);
  with_short_line[50] = with_short_line[50].substr(0, 10);
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // as the view shows them, oldest first
  } cases[] = {
      {"100 records and 30 bytes of one half written", caller_log(100) + caller_record("09-18-90 (08:00)").substr(0, 30),
       caller_lines(100)},
      {"100 records and the Ctrl-Z of a copy", caller_log(100) + "\x1a", caller_lines(100)},
      {"a Ctrl-Z at byte 10 of record 50 of 700", with_byte(caller_log(700), 50, 10, '\x1a'), with_short_line},
      {"a CR where the LF of record 95 belongs", with_byte(caller_log(100), 95, 63, '\r'), caller_lines(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto log = write_log("CALLER", c.bytes);
    PtySession run(viewer(), {.args = {log.string()}});
    const int newest_page = static_cast<int>(c.lines.size()) - 20;
    // The newest page, the oldest, and two pages up from there (record 50 of 700 on row 4).
    const struct {
      const char* keys;
      int cur_line;
    } pages[] = {{"", newest_page}, {"\x1b[F", -1}, {"\x1b[5~", 17}, {"\x1b[5~", 35}};
    for (const auto& page : pages) {
      SCOPED_TRACE(page.cur_line);
      run.send(page.keys);
      const ScreenExpectation want = log_window_showing(lines_in_view(c.lines, page.cur_line));
      ASSERT_TRUE(run.wait_until([&] { return want.matches(run.screen()); }))
          << screen_matches(run.screen(), want).message();
    }
    EXPECT_TRUE(screen_matches(run.screen(), expected_frame()));
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, DamagedLogTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
