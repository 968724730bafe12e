#include "tarnwick/kit/area.h"

#include <algorithm>
#include <memory>

#include "state.h"
#include "tarnwick/sys/faults.h"

namespace kit {
namespace {

// Takes a copy back from the kit's keeping; null when it holds no such copy.
template <typename Copy>
std::unique_ptr<Copy> take_back(std::vector<std::unique_ptr<Copy>>& kept, const Copy* copy) {
  // Only addresses are compared, so a null pointer, or one whose copy is gone, is not
  // dereferenced.
  const auto it = std::find_if(kept.begin(), kept.end(),
                               [copy](const std::unique_ptr<Copy>& c) { return c.get() == copy; });
  if (it == kept.end()) return nullptr;
  std::unique_ptr<Copy> taken = std::move(*it);
  kept.erase(it);
  return taken;
}

}  // namespace

ScreenCopy* save_screen(int flag, ScreenCopy* buffer) {
  if (flag) {
    // rows x columns x 2 + 1 bytes, as the PC kept it
    if (!sys::allocation_allowed(SCREEN_ROWS * SCREEN_COLS * 2 + 1)) return nullptr;
    auto copy = std::make_unique<ScreenCopy>();
    copy->cells.assign(screen().cells.begin(), screen().cells.end());
    return kit_state().screen_copies.emplace_back(std::move(copy)).get();
  }
  if (const auto copy = take_back(kit_state().screen_copies, buffer))
    std::copy(copy->cells.begin(), copy->cells.end(), screen().cells.begin());
  return nullptr;
}

AreaCopy* save_area(int top, int left, int bottom, int right) {
  if (top > bottom || left > right || !Screen::contains(top, left) ||
      !Screen::contains(bottom, right))
    return nullptr;
  // Both corners count: rows 8 to 15 and columns 14 to 65 give 8 x 52 = 416 cells.
  const auto cells = static_cast<std::size_t>((bottom - top + 1) * (right - left + 1));
  if (!sys::allocation_allowed(sizeof(AreaCopy) + cells * sizeof(Cell))) return nullptr;
  auto area = std::make_unique<AreaCopy>(AreaCopy{Rect{top, left, bottom, right}, {}});
  area->cells.reserve(cells);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) area->cells.push_back(screen().at(r, c));
  return kit_state().area_copies.emplace_back(std::move(area)).get();
}

int restore_area(AreaCopy* area) {
  const auto copy = take_back(kit_state().area_copies, area);
  if (!copy) return -1;
  // The cells were saved row by row, left to right, so one running index matches them in the same
  // order.
  std::size_t i = 0;
  for (int r = copy->rect.top; r <= copy->rect.bottom; ++r)
    for (int c = copy->rect.left; c <= copy->rect.right; ++c) screen().at(r, c) = copy->cells[i++];
  return 0;
}

}  // namespace kit
