#include "kit/area.h"

#include <algorithm>

#include "sys/faults.h"

namespace kit {

ScreenCopy* save_screen(int flag, ScreenCopy* buffer) {
  if (flag) {
    // rows x columns x 2 + 1 bytes, as the PC kept it
    if (!sys::allocation_allowed(SCREEN_ROWS * SCREEN_COLS * 2 + 1)) return nullptr;
    auto* copy = new ScreenCopy;
    copy->cells.assign(screen().cells.begin(), screen().cells.end());
    return copy;
  }
  if (buffer) {
    std::copy(buffer->cells.begin(), buffer->cells.end(), screen().cells.begin());
    delete buffer;
  }
  return nullptr;
}

AreaCopy* save_area(int top, int left, int bottom, int right) {
  if (top > bottom || left > right || !Screen::contains(top, left) ||
      !Screen::contains(bottom, right))
    return nullptr;
  const auto cells = static_cast<std::size_t>((bottom - top + 1) * (right - left + 1));
  if (!sys::allocation_allowed(sizeof(AreaCopy) + cells * sizeof(Cell))) return nullptr;
  auto* area = new AreaCopy{Rect{top, left, bottom, right}, {}};
  area->cells.reserve(cells);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) area->cells.push_back(screen().at(r, c));
  return area;
}

int restore_area(AreaCopy* area) {
  if (!area) return -1;
  std::size_t i = 0;
  for (int r = area->rect.top; r <= area->rect.bottom; ++r)
    for (int c = area->rect.left; c <= area->rect.right; ++c) screen().at(r, c) = area->cells[i++];
  delete area;
  return 0;
}

}  // namespace kit
