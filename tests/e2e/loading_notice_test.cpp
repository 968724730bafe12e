// The loading notice reaches the terminal while the log is read, as on a slow share, and the
// first page takes its place.
#include <fstream>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 30;
constexpr std::uint8_t NOTICE = 0xCE;  // blinking yellow on red

class LoadingNoticeTest : public ViewerTest {};

TEST_P(LoadingNoticeTest, ShownWhileTheReadsAreHeld) {
  const auto log = write_log("CALLER.slow", caller_log(RECORDS));
  SpawnOptions options{.args = {log.string()}};
  options.environment["LD_PRELOAD"] = SLOW_READS_LIB;
  // A sanitizer build wants its runtime first; the shim only wraps read().
  options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  PtySession run(viewer(), options);

  // A block of 29 columns by 3 rows in the middle of the otherwise empty window.
  ScreenExpectation notice = expected_frame();
  notice.fill(LOG_INTERIOR, ' ', 0x07)
      .fill({11, 25, 13, 53}, ' ', NOTICE)
      .text(12, 25, " Loading File... Please wait ", NOTICE);
  ASSERT_TRUE(run.wait_until([&] { return notice.matches(run.screen()); }))
      << screen_matches(run.screen(), notice).message();

  write_file(log.string() + ".go", "");
  const ScreenExpectation page = log_window_showing(lines_in_view(caller_lines(RECORDS), RECORDS - 20));
  ASSERT_TRUE(run.wait_until([&] { return page.matches(run.screen()); }))
      << screen_matches(run.screen(), page).message();
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

// A search reads the whole of a large log, and the notice shows how much of it is read: here
// the newest half, where the reads are held.
TEST_P(LoadingNoticeTest, ASearchShowsTheShareOfTheLogRead) {
  constexpr std::uintmax_t SIZE = std::uintmax_t{64} << 20;
  const std::string oldest = caller_record("03-01-91 (19:53) (2) JOHN DOE (2400E) (G) SPRINGFIELD, IL");
  const std::string newest = caller_record("03-01-91 (21:04) (2) JOHN DOE Off Normally");
  // Empty records between them, which take no room on the disc.
  const auto log = write_log("CALLER.slow", oldest);
  std::filesystem::resize_file(log, SIZE - newest.size());
  std::ofstream(log, std::ios::binary | std::ios::app) << newest;
  SpawnOptions options{.args = {"-e", "john doe", log.string()}};
  options.environment["LD_PRELOAD"] = SLOW_READS_LIB;
  options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  PtySession run(viewer(), options);

  ScreenExpectation half = expected_frame();
  half.ignore({2, 8, 2, 70})  // the filter's name
      .fill(LOG_INTERIOR, ' ', 0x07)
      .fill({11, 25, 13, 53}, ' ', NOTICE)
      .text(12, 25, " Loading File... Please wait ", NOTICE)
      .text(13, 25, "           50% read          ", NOTICE);
  ASSERT_TRUE(run.wait_until([&] { return half.matches(run.screen()); }))
      << screen_matches(run.screen(), half).message();

  write_file(log.string() + ".go", "");
  const ScreenExpectation page = log_window_showing({newest.substr(0, 62), oldest.substr(0, 62)});
  ASSERT_TRUE(run.wait_until([&] { return page.matches(run.screen()); }))
      << screen_matches(run.screen(), page).message();
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

INSTANTIATE_TEST_SUITE_P(Viewers, LoadingNoticeTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
