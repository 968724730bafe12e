#include "ui/frame.h"

#include <cstdio>
#include <cstring>

#include "kit/screen.h"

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
