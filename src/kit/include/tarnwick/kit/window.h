// Windows on the screen model: a stack of framed rectangles, the top one
// active, each with its own attributes, a cursor inside its interior and a
// copy of the cells it covers. Results follow the kit's convention: 0 for
// done, -1 (or another negative value) when refused, a null pointer for a
// failed allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tarnwick/kit/screen.h"

namespace kit {

// Border styles of open_window.
constexpr int STYLE_SINGLE = 0;        // single line all round
constexpr int STYLE_DOUBLE = 1;        // double line all round
constexpr int STYLE_DOUBLE_SIDES = 2;  // double sides, single top and bottom
constexpr int STYLE_DOUBLE_TOP = 3;    // double top and bottom, single sides
constexpr int STYLE_HALF_BLOCKS = 4;   // half blocks
constexpr int STYLE_NONE = 5;          // no border
// Style bit that asks open_window for the opening effect.
constexpr int STYLE_EFFECT = 0x80;
// Pause after each step of the opening effect.
constexpr int EFFECT_PAUSE_MS = 20;

struct Rect {
  int top, left, bottom, right;
  bool operator==(const Rect&) const = default;
};

struct Window {
  Rect outer;
  Rect inner;  // the interior: inside the border, or the whole of a borderless one
  int style;
  std::uint8_t border_attr;
  std::uint8_t own_attr;   // the interior attribute it was opened with
  std::uint8_t text_attr;  // the attribute of later output
  int row = 0, col = 0;    // cursor, relative to the interior
  // The screen's cells as the window found them, of which those of the
  // outer rectangle go back when it closes: all of them are copied as one
  // block of bytes, where the rectangle's would be copied cell by cell.
  std::unique_ptr<const Screen::Cells> under;
  bool shadowed = false;
  std::uint8_t shadow_attr = 0;
  std::vector<std::pair<int, Cell>> under_shadow;  // screen index, old cell

  bool bordered() const { return style != STYLE_NONE; }
  const Rect& interior() const { return inner; }
  int rows() const { return inner.bottom - inner.top + 1; }
  int cols() const { return inner.right - inner.left + 1; }
};

// The active window, or null when none is open.
Window* active_window();

// Puts the hardware cursor on the active window's cursor.
void sync_hardware_cursor();

// The rectangles that the opening effect draws for a window, step by step.
std::vector<Rect> opening_steps(const Rect& outer);

// Opens a window and makes it active; returns its handle (non-zero), or 0.
int open_window(int top, int left, int bottom, int right, int style, int border_attr,
                int interior_attr);
// Takes the active window off the stack and puts back the cells it covered;
// the window below becomes active again.
int close_window();
// The places of border_text.
constexpr int BORDER_TOP = 0;
constexpr int BORDER_BOTTOM = 1;
// Writes text on the top (BORDER_TOP) or bottom border of the active
// window, from `offset` columns right of its left edge.
int border_text(const char* text, int place, int offset, int attr);
// Gives the active window a shadow (on = 1) or takes it away (on = 0).
int window_shadow(int on, int attr);

int set_window_attr(int attr);
int window_goto(int row, int col);
int clear_window(int attr);
int window_write(const char* text);
int window_puts_centred(const char* text);
// printf for the active window: %s arguments are written as characters,
// whatever bytes they hold; only the format's own CR, LF and control codes act.
int window_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// With open = 1, opens a blank row at `row` and pushes the rows on one side
// of it away: up (rows above it move up, the top row leaves) or down (rows
// below it move down, the bottom row leaves). With open = 0, takes row `row`
// out and closes the gap from that side, opening a blank row at the far end.
int scroll_window_line(int open, int row, int up);

}  // namespace kit
