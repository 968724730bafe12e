#include "tarnwick/ui/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tarnwick/kit/screen.h"
#include "tarnwick/log/filter.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/log/search_log.h"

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

void put(const BorderText& t) { kit::border_text(t.text, t.place, t.offset, t.attr); }

// The border's own line, which a notice covers.
constexpr char BORDER_LINE = '\xC4';
constexpr int LOG_WINDOW_WIDTH = LOG_WINDOW.right - LOG_WINDOW.left + 1;

// The notice on the log window's top border, centred: empty when none.
char border_notice[LOG_WINDOW_WIDTH - 1] = "";
enum class Notice { none, waiting, reloaded };
Notice notice_shown = Notice::none;

// The filter's name on the log window's top border, from its left: at most
// this long, so that a corner and a line stay at the right, and left of a
// notice, with a line between them.
constexpr int FILTER_OFFSET = 2;
constexpr int FILTER_WIDTH = LOG_WINDOW_WIDTH - FILTER_OFFSET - 2;
// What stands for the end of a name that was cut.
constexpr char CUT[] = "...";
// How long the name shown is, and whether it tells the search's outcome.
int filter_shown_length = 0;
bool filter_searched = false;

void put_filter_name() {
  std::string name = match_calls ? "--calls" : "";
  for (const MatchText& text : match_texts) name += (name.empty() ? "-e \"" : " -e \"") + text.shown + "\"";
  std::string outcome;
  if (filter_searched && search_end == SearchEnd::read_failed) {
    outcome = ": a read failed, the search stopped";
  } else if (filter_searched && num_lines == 0) {
    outcome = ": nothing matched";
  }
  const int notice_length = static_cast<int>(std::strlen(border_notice));
  const int width = notice_length == 0 ? FILTER_WIDTH : (LOG_WINDOW_WIDTH - notice_length) / 2 - 1 - FILTER_OFFSET;
  std::string title = " " + name + outcome + " ";
  if (static_cast<int>(title.size()) > width) {
    const int room = width - 2 - static_cast<int>(outcome.size()) - static_cast<int>(sizeof CUT - 1);
    title = room > 0 ? " " + name.substr(0, static_cast<std::size_t>(room)) + CUT + outcome + " "
                     : title.substr(0, static_cast<std::size_t>(std::max(width, 0)));
  }
  // The border's line where a longer name stood, up to where a notice begins.
  const int lined = std::min(filter_shown_length, std::max(width, 0));
  if (lined > static_cast<int>(title.size()))
    kit::border_text(std::string(static_cast<std::size_t>(lined), BORDER_LINE).c_str(), kit::BORDER_TOP, FILTER_OFFSET,
                     LOG_BORDER_ATTR);
  kit::border_text(title.c_str(), kit::BORDER_TOP, FILTER_OFFSET, LOG_BORDER_ATTR);
  filter_shown_length = static_cast<int>(title.size());
}

void put_border_notice(Notice kind, const char* text) {
  notice_shown = kind;
  if (std::strcmp(text, border_notice) == 0) return;
  const int old_length = static_cast<int>(std::strlen(border_notice));
  if (old_length > 0) {
    char line[sizeof border_notice];
    std::memset(line, BORDER_LINE, static_cast<std::size_t>(old_length));
    line[old_length] = '\0';
    kit::border_text(line, kit::BORDER_TOP, (LOG_WINDOW_WIDTH - old_length) / 2, LOG_BORDER_ATTR);
  }
  std::snprintf(border_notice, sizeof border_notice, "%s", text);
  const int length = static_cast<int>(std::strlen(border_notice));
  if (length > 0) kit::border_text(border_notice, kit::BORDER_TOP, (LOG_WINDOW_WIDTH - length) / 2, KEY_ATTR);
  // The filter's name makes room for the notice, and takes it back.
  if (filter_on()) put_filter_name();
}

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
  filter_searched = searched;
  put_filter_name();
}

void show_lines_waiting(int count) {
  if (count <= 0) {
    // Only the count goes: a reload notice stays.
    if (notice_shown == Notice::waiting) put_border_notice(Notice::none, "");
    return;
  }
  char text[sizeof border_notice];
  std::snprintf(text, sizeof text, " HOME = %d NEW LINE%s ", count, count == 1 ? "" : "S");
  put_border_notice(Notice::waiting, text);
}

void show_log_reloaded() { put_border_notice(Notice::reloaded, " LOG RELOADED "); }

void clear_border_notice() { put_border_notice(Notice::none, ""); }
