// The program's fixed screen: the frame window and the shadowed log window.
#pragma once

// Interior of the log window: 19 rows of 64 columns.
constexpr int VIEW_ROWS = 19;
// The log window's own attribute: light grey on black.
constexpr int LOG_WINDOW_ATTR = 0x07;

// Paints the frame and opens the log window, which stays active.
void draw_frame();
