#include "viewer_frame.h"

namespace e2e {
namespace {

constexpr std::uint8_t FRAME = 0x1F;      // white on blue
constexpr std::uint8_t TITLE = 0x1E;      // yellow on blue
constexpr std::uint8_t LOG_BORDER = 0x71; // blue on light grey
constexpr std::uint8_t KEY_HINT = 0x4E;   // yellow on red
constexpr std::uint8_t SHADOW = 0x08;     // dark grey on black

}  // namespace

ScreenExpectation expected_frame() {
  ScreenExpectation frame;
  // The frame window: double line, blue inside.
  frame.fill({1, 1, 23, 78}, ' ', FRAME);
  frame.cell(0, 0, 0xC9, FRAME).fill({0, 1, 0, 78}, 0xCD, FRAME).cell(0, 79, 0xBB, FRAME);
  frame.fill({1, 0, 23, 0}, 0xBA, FRAME).fill({1, 79, 23, 79}, 0xBA, FRAME);
  frame.cell(24, 0, 0xC8, FRAME).fill({24, 1, 24, 78}, 0xCD, FRAME).cell(24, 79, 0xBC, FRAME);
  frame.text(0, 11, " -=- Tarnwick v1.1 PCBoard 14.5A Caller Log Viewer -=- ", TITLE);
  // The makers' notice is the program's own: 39 cells, a blank at each end.
  frame.cell(24, 20, ' ', FRAME).fill({24, 21, 24, 57}, ANY_CHAR, FRAME).cell(24, 58, ' ', FRAME);

  // The log window: single line in blue on grey.
  frame.cell(2, 7, 0xDA, LOG_BORDER).fill({2, 8, 2, 71}, 0xC4, LOG_BORDER).cell(2, 72, 0xBF, LOG_BORDER);
  frame.fill({3, 7, 21, 7}, 0xB3, LOG_BORDER).fill({3, 72, 21, 72}, 0xB3, LOG_BORDER);
  frame.cell(22, 7, 0xC0, LOG_BORDER).fill({22, 8, 22, 71}, 0xC4, LOG_BORDER).cell(22, 72, 0xD9, LOG_BORDER);
  frame.text(22, 32, " ALT-H = HELP ", KEY_HINT);

  // Its shadow: one row below and two columns right, the frame's blanks turned dark.
  frame.fill({3, 73, 22, 74}, ' ', SHADOW).fill({23, 9, 23, 74}, ' ', SHADOW);

  frame.ignore(LOG_INTERIOR);
  return frame;
}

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
    rows.push_back(lines.at(static_cast<std::size_t>(cur_line + 19 - row)));
  }
  return rows;
}

}  // namespace e2e
