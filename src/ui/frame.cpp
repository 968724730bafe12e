#include "ui/frame.h"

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
