// The viewer's fixed screen: the frame window round the whole screen and the log window in it.
#pragma once

#include <string>
#include <vector>

#include "screen_expectation.h"

namespace e2e {

// Where the log lines go: 19 rows of 64 columns.
inline constexpr Rect LOG_INTERIOR{3, 8, 21, 71};

// Every cell of the screen outside the log window's interior, from the golden screen of an
// empty log: the double frame with the title and the notice, the log window's border with the
// key hint, its shadow, and the blue rest.
ScreenExpectation expected_frame();

// The log window's interior showing `lines`, the first on the top row: each row a blank, the
// line's text, and blanks to the border. Only the characters are checked: the colours belong
// to the line colouring and are checked with it.
ScreenExpectation log_window_showing(const std::vector<std::string>& lines);

// The log window's 19 rows, top first, with the view at `cur_line` (the line just below the
// bottom row): row r shows lines[cur_line + 19 - r].
std::vector<std::string> lines_in_view(const std::vector<std::string>& lines, int cur_line);

}  // namespace e2e
