#include "ui/frame.h"

#include "kit/window.h"

namespace {

constexpr const char* TITLE = " -=- Tarnwick v1.1 PCBoard 14.5A Caller Log Viewer -=- ";
// 39 characters with a blank at each end, on the frame's bottom line.
constexpr const char* NOTICE = " Copyright (C) 2026, The Tarnwick Team ";
constexpr const char* KEY_HINT = " ALT-H = HELP ";

}  // namespace

void draw_frame() {
  kit::open_window(0, 0, 24, 79, 1, 0x1F, 0x1F);
  kit::border_text(TITLE, 0, 11, 0x1E);
  kit::border_text(NOTICE, 1, 20, 0x1F);
  kit::open_window(2, 7, 22, 72, kit::STYLE_EFFECT | 0, 0x71, LOG_WINDOW_ATTR);
  kit::window_shadow(1, 0x08);
  kit::border_text(KEY_HINT, 1, 25, 0x4E);
}
