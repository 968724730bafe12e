#include "ui/frame.h"

#include <string>

#include "kit/screen.h"
#include "log/filter.h"
#include "log/load_log.h"
#include "log/search_log.h"

namespace {

// The frame: the whole screen in a double line, white on blue.
constexpr kit::Rect FRAME{0, 0, kit::SCREEN_ROWS - 1, kit::SCREEN_COLS - 1};
constexpr int FRAME_ATTR = 0x1F;       // white on blue
constexpr int TITLE_ATTR = 0x1E;       // yellow on blue
constexpr int LOG_BORDER_ATTR = 0x71;  // blue on light grey
constexpr int SHADOW_ATTR = 0x08;      // dark grey on black

struct BorderText {
  const char* text;
  int place;   // kit::BORDER_TOP or kit::BORDER_BOTTOM
  int offset;  // columns right of the window's left edge
  int attr;
};

// On the frame's top and bottom lines.
constexpr BorderText TITLE{" -=- Tarnwick v1.1 PCBoard 14.5A Caller Log Viewer -=- ",
                           kit::BORDER_TOP, 11, TITLE_ATTR};
// 39 characters with a blank at each end.
constexpr BorderText NOTICE{" Copyright (C) 2026, The Tarnwick Team ", kit::BORDER_BOTTOM, 20,
                            FRAME_ATTR};
// On the log window's bottom line.
constexpr BorderText KEY_HINT{" ALT-H = HELP ", kit::BORDER_BOTTOM, 25, KEY_ATTR};

// The filter's name on the log window's top border: left of the middle,
// and at most this long, so that a corner and a line stay at the right.
constexpr int FILTER_OFFSET = 2;
constexpr int FILTER_WIDTH = LOG_WINDOW.right - LOG_WINDOW.left + 1 - FILTER_OFFSET - 2;
// What stands for the end of a name that was cut.
constexpr char CUT[] = "...";

void put(const BorderText& t) { kit::border_text(t.text, t.place, t.offset, t.attr); }

}  // namespace

void draw_frame() {
  kit::open_window(FRAME.top, FRAME.left, FRAME.bottom, FRAME.right, kit::STYLE_DOUBLE, FRAME_ATTR,
                   FRAME_ATTR);
  put(TITLE);
  put(NOTICE);
  kit::open_window(LOG_WINDOW.top, LOG_WINDOW.left, LOG_WINDOW.bottom, LOG_WINDOW.right,
                   kit::STYLE_EFFECT | kit::STYLE_SINGLE, LOG_BORDER_ATTR, LOG_WINDOW_ATTR);
  kit::window_shadow(1, SHADOW_ATTR);
  put(KEY_HINT);
}

void show_filter(bool searched) {
  std::string name = match_calls ? "--calls" : "";
  for (const MatchText& text : match_texts) name += (name.empty() ? "-e \"" : " -e \"") + text.shown + "\"";
  std::string outcome;
  if (searched && search_end == SearchEnd::read_failed) {
    outcome = ": a read failed, the search stopped";
  } else if (searched && num_lines == 0) {
    outcome = ": nothing matched";
  }
  const std::size_t room = FILTER_WIDTH - 2 - outcome.size();
  if (name.size() > room) name = name.substr(0, room - (sizeof CUT - 1)) + CUT;
  const std::string title = " " + name + outcome + " ";
  kit::border_text(title.c_str(), kit::BORDER_TOP, FILTER_OFFSET, LOG_BORDER_ATTR);
}
