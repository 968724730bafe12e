// The fixed screen that the viewer draws once it has opened a log, and the first page in it.
#include <algorithm>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

class FrameTest : public ViewerTest {};

TEST_P(FrameTest, FrameAndFirstPageCellForCell) {
  constexpr int RECORDS = 25;
  const auto log = write_log("CALLER", caller_log(RECORDS));
  PtySession run(viewer(), {.args = {log.string()}});

  const ScreenExpectation frame = expected_frame();
  run.wait_until([&] { return frame.matches(run.screen()); });
  EXPECT_TRUE(screen_matches(run.screen(), frame));

  // Newest first: records 24 down to 6 on the 19 rows.
  std::vector<std::string> newest = caller_lines(RECORDS);
  std::reverse(newest.begin(), newest.end());
  newest.resize(19);
  const ScreenExpectation first_page = log_window_showing(newest);
  run.wait_until([&] { return first_page.matches(run.screen()); });
  EXPECT_TRUE(screen_matches(run.screen(), first_page));

  ASSERT_TRUE(run.running()) << "ended before any key: " << describe(run.exit_status());
  EXPECT_TRUE(run.screen().alt_screen()) << "the view belongs on the alternate screen";
  EXPECT_FALSE(run.screen().cursor_visible()) << "the cursor stays hidden while viewing";
}

INSTANTIATE_TEST_SUITE_P(Viewers, FrameTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
