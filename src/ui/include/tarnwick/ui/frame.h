// The program's fixed screen: the frame window and the shadowed log window,
// and what the view and the help share of them.
#pragma once

#include "tarnwick/kit/window.h"

// The log window with its border: screen rows 2-22, columns 7-72. The help
// saves and fills the same rectangle.
constexpr kit::Rect LOG_WINDOW{2, 7, 22, 72};
// Rows of the log window's interior (of 64 columns each).
constexpr int VIEW_ROWS = LOG_WINDOW.bottom - LOG_WINDOW.top - 1;
// The log window's own attribute: light grey on black.
constexpr int LOG_WINDOW_ATTR = 0x07;
// Key names, in the frame's hint and in the help: yellow on red.
constexpr int KEY_ATTR = 0x4E;

// Paints the frame and opens the log window, which stays active.
void draw_frame();

// Names the filter in force on the log window's top border, cut to fit:
// `-e "john doe"`. Once `searched`, it also says when nothing matched, or
// when a failed read stopped the search. Left of a notice of the follower
// (below), which it makes room for.
void show_filter(bool searched);
// While the log is followed, the log window's top border tells what came
// in: how many newer lines wait above the view (" HOME = 12 NEW LINES "),
// or that the log was read afresh (" LOG RELOADED "). One notice at a time,
// each in place of the other; nothing is drawn while there is none.
void show_lines_waiting(int count);  // 0 takes the count away
void show_log_reloaded();
void clear_border_notice();
