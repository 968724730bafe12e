// Copies of screen cells: the whole screen, or a rectangle of it. The kit
// keeps each copy until it is put back (or the kit is reset).
#pragma once

#include <vector>

#include "tarnwick/kit/screen.h"
#include "tarnwick/kit/window.h"

namespace kit {

struct ScreenCopy {
  std::vector<Cell> cells;
};

struct AreaCopy {
  Rect rect;
  std::vector<Cell> cells;
};

// flag 1: copies the whole screen into a new buffer (buffer ignored) and
// returns it, or null when memory is short. flag 0: copies `buffer` back onto
// the screen, frees it and returns null; a buffer already put back does
// nothing. The cursor is left alone.
ScreenCopy* save_screen(int flag, ScreenCopy* buffer);
inline ScreenCopy* save_screen() { return save_screen(1, nullptr); }
inline void restore_screen(ScreenCopy* buffer) { save_screen(0, buffer); }

// Copies a screen rectangle, corners included; null when memory is short.
AreaCopy* save_area(int top, int left, int bottom, int right);
// Writes the copy back where it came from and frees it; null, or a copy
// already restored, does nothing and gives -1.
int restore_area(AreaCopy* area);

}  // namespace kit
