#include "tarnwick/kit/window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "tarnwick/kit/display.h"
#include "state.h"
#include "tarnwick/sys/faults.h"

namespace kit {
namespace {

// Border characters of each style: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
constexpr std::uint8_t BORDERS[STYLE_NONE][8] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},  // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},  // double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},  // double sides
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},  // double top and bottom
    {0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF},  // half blocks
};

void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (Screen::contains(row, col)) screen().at(row, col) = Cell{ch, attr};
}

// The cells of a row from `from` to `to` that lie on the screen.
void put_along(Screen& s, int row, int from, int to, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= SCREEN_ROWS) return;
  from = std::max(from, 0);
  to = std::min(to, SCREEN_COLS - 1);
  if (from <= to) std::fill_n(&s.at(row, from), to - from + 1, Cell{ch, attr});
}

// Draws a window's look over a rectangle: border, then blank interior.
void draw_rect(const Rect& r, int style, std::uint8_t border_attr, std::uint8_t interior_attr) {
  Screen& s = screen();
  Rect inner = r;
  if (style != STYLE_NONE) {
    const std::uint8_t* b = BORDERS[style];
    put(r.top, r.left, b[0], border_attr);
    put(r.top, r.right, b[2], border_attr);
    put(r.bottom, r.left, b[5], border_attr);
    put(r.bottom, r.right, b[7], border_attr);
    // A row at a time; where top and bottom are one row the bottom's is left.
    put_along(s, r.top, r.left + 1, r.right - 1, b[1], border_attr);
    put_along(s, r.bottom, r.left + 1, r.right - 1, b[6], border_attr);
    const bool left_on = r.left >= 0 && r.left < SCREEN_COLS, right_on = r.right >= 0 && r.right < SCREEN_COLS;
    for (int row = std::max(r.top + 1, 0); row < std::min(r.bottom, SCREEN_ROWS); ++row) {
      if (left_on) s.at(row, r.left) = Cell{b[3], border_attr};
      if (right_on) s.at(row, r.right) = Cell{b[4], border_attr};
    }
    inner = Rect{r.top + 1, r.left + 1, r.bottom - 1, r.right - 1};
  }
  // Every rectangle drawn lies inside the window's, on the screen.
  const int width = inner.right - inner.left + 1;
  if (width <= 0 || inner.top > inner.bottom) return;
  // The first row made, then copied to the others whole.
  const Cell* first = std::fill_n(&s.at(inner.top, inner.left), width, Cell{' ', interior_attr}) - width;
  for (int row = inner.top + 1; row <= inner.bottom; ++row)
    std::memcpy(&s.at(row, inner.left), first, static_cast<std::size_t>(width) * sizeof(Cell));
}

}  // namespace

Window* active_window() {
  const auto& windows = kit_state().windows;
  return windows.empty() ? nullptr : windows.back().get();
}

void sync_hardware_cursor() {
  const Window* w = active_window();
  if (!w) return;
  const Rect in = w->interior();
  const int row = std::clamp(in.top + w->row, 0, SCREEN_ROWS - 1);
  const int col = std::clamp(in.left + w->col, 0, SCREEN_COLS - 1);
  screen().cursor_row = row;
  screen().cursor_col = col;
}

std::vector<Rect> opening_steps(const Rect& w) {
  // The window grows from its centre: each step moves the top and bottom
  // edges one row out and the sides two columns out. An edge that would be
  // carried past the window's own edge stays there and is done; the steps end
  // with the one in which the last edge became done.
  const int centre_row = w.top + (w.bottom - w.top) / 2;
  const int centre_col = w.left + (w.right - w.left) / 2;
  Rect cur{centre_row, centre_col, std::min(centre_row + 1, w.bottom),
           std::min(centre_col + 1, w.right)};
  bool top_done = false, bottom_done = false, left_done = false, right_done = false;
  std::vector<Rect> steps;
  while (!(top_done && bottom_done && left_done && right_done)) {
    auto move = [](int& edge, int by, int limit, bool& done, bool outward_is_down) {
      if (done) return;
      const int next = edge + by;
      const bool past = outward_is_down ? next > limit : next < limit;
      if (past) {
        edge = limit;
        done = true;
      } else {
        edge = next;
      }
    };
    move(cur.top, -1, std::max(w.top, 0), top_done, false);
    move(cur.bottom, +1, w.bottom, bottom_done, true);
    move(cur.left, -2, std::max(w.left, 0), left_done, false);
    move(cur.right, +2, w.right, right_done, true);
    steps.push_back(cur);
  }
  return steps;
}

int open_window(int top, int left, int bottom, int right, int style, int border_attr,
                int interior_attr) {
  const bool effect = (style & STYLE_EFFECT) != 0;
  style &= ~STYLE_EFFECT;
  if (style < 0 || style > STYLE_NONE) return 0;
  const int min_span = style == STYLE_NONE ? 0 : 1;
  if (bottom - top < min_span || right - left < min_span) return 0;
  if (!Screen::contains(top, left) || !Screen::contains(bottom, right)) return 0;

  const Rect outer{top, left, bottom, right};
  if (!sys::allocation_allowed(sizeof(Window) + sizeof(Screen::Cells))) return 0;

  auto w = std::make_unique<Window>();
  w->outer = outer;
  w->inner = style == STYLE_NONE ? outer : Rect{top + 1, left + 1, bottom - 1, right - 1};
  w->style = style;
  w->border_attr = static_cast<std::uint8_t>(border_attr);
  w->own_attr = static_cast<std::uint8_t>(interior_attr);
  w->text_attr = w->own_attr;
  w->under = std::make_unique<const Screen::Cells>(screen().cells);
  auto& windows = kit_state().windows;
  windows.push_back(std::move(w));

  if (effect) {
    // The pauses are counted from the first picture, so the effect takes
    // its steps x EFFECT_PAUSE_MS however long each picture takes to draw.
    int pause = 0;
    for (const Rect& step : opening_steps(outer)) {
      draw_rect(step, style, static_cast<std::uint8_t>(border_attr),
                static_cast<std::uint8_t>(interior_attr));
      show_screen();
      display().pause_step(++pause, EFFECT_PAUSE_MS);
    }
  } else {
    draw_rect(outer, style, static_cast<std::uint8_t>(border_attr),
              static_cast<std::uint8_t>(interior_attr));
  }
  sync_hardware_cursor();
  return static_cast<int>(windows.size());
}

int close_window() {
  Window* w = active_window();
  if (!w) return -1;
  window_shadow(0, 0);
  Screen& s = screen();
  const auto width = static_cast<std::size_t>(w->outer.right - w->outer.left + 1);
  for (int r = w->outer.top; r <= w->outer.bottom; ++r) {
    const auto first = static_cast<std::ptrdiff_t>(r * SCREEN_COLS + w->outer.left);
    std::copy_n(w->under->begin() + first, width, s.cells.begin() + first);
  }
  kit_state().windows.pop_back();
  sync_hardware_cursor();
  return 0;
}

int border_text(const char* text, int place, int offset, int attr) {
  const Window* w = active_window();
  if (!w || !w->bordered() || !text) return -1;
  const int length = static_cast<int>(std::char_traits<char>::length(text));
  const int first = w->outer.left + offset;
  if (first + length - 1 > w->outer.right) return -1;
  const int row = place == BORDER_TOP ? w->outer.top : w->outer.bottom;
  for (int i = 0; i < length; ++i)
    put(row, first + i, static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(attr));
  return 0;
}

int window_shadow(int on, int attr) {
  Window* w = active_window();
  if (!w) return -1;
  if (!on) {
    if (w->shadowed) {
      for (const auto& [index, old] : w->under_shadow) screen().cells[index] = old;
      w->under_shadow.clear();
      w->shadowed = false;
    }
    return 0;
  }
  if (w->shadowed) return 0;

  // A band one row below and two columns right of the window, clipped to
  // the screen.
  const Rect o = w->outer;
  std::vector<int> strip;
  for (int r = o.top + 1; r <= o.bottom; ++r)
    for (int c = o.right + 1; c <= o.right + 2; ++c)
      if (Screen::contains(r, c)) strip.push_back(r * SCREEN_COLS + c);
  for (int c = o.left + 2; c <= o.right + 2; ++c)
    if (Screen::contains(o.bottom + 1, c)) strip.push_back((o.bottom + 1) * SCREEN_COLS + c);

  if (!sys::allocation_allowed(strip.size() * (sizeof(int) + sizeof(Cell)))) return -2;
  w->under_shadow.clear();
  for (int index : strip) {
    Cell& cell = screen().cells[static_cast<std::size_t>(index)];
    w->under_shadow.emplace_back(index, cell);
    cell.attr = static_cast<std::uint8_t>(attr | (cell.attr & 0x80));
  }
  w->shadowed = true;
  w->shadow_attr = static_cast<std::uint8_t>(attr);
  sync_hardware_cursor();
  return 0;
}

}  // namespace kit
