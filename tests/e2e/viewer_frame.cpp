/*
 * Builds the expected pictures of the viewer's screen, taking the frame from the golden empty log
 * and the rows from the caller's lines.
 */
#include "viewer_frame.h"

#include "golden_screens.h"

namespace e2e {

ScreenExpectation expected_frame() { return golden_expectation(EMPTY_LOG, LOG_INTERIOR); }

ScreenExpectation log_window_showing(const std::vector<std::string>& lines) {
  ScreenExpectation window;
  window.fill(LOG_INTERIOR, ' ', ANY_ATTR);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    window.text(LOG_INTERIOR.top + static_cast<int>(i), LOG_INTERIOR.left + 1, lines[i], ANY_ATTR);
  }
  return window;
}

std::vector<std::string> lines_in_view(const std::vector<std::string>& lines, int cur_line) {
  std::vector<std::string> rows;
  for (int row = 0; row <= LOG_INTERIOR.bottom - LOG_INTERIOR.top; ++row) {
    // With 100 lines and cur_line 80 the top row takes index 99; cur_line -1 puts index 0 on the
    // bottom row.
    rows.push_back(lines.at(static_cast<std::size_t>(cur_line + 19 - row)));
  }
  return rows;
}

}  // namespace e2e
