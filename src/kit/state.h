// Everything the kit keeps between calls, in one place: the screen model,
// the window stack, the copies of the screen it has handed out, the display
// in use and what start-up recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tarnwick/kit/area.h"
#include "tarnwick/kit/critical.h"
#include "tarnwick/kit/display.h"
#include "tarnwick/kit/screen.h"
#include "tarnwick/kit/window.h"

namespace kit {

// The hardware cursor as start-up found it.
struct CursorState {
  int row = 0, col = 0;
  CursorShape shape = CursorShape::normal;
};

struct KitState {
  Screen screen;
  std::vector<std::unique_ptr<Window>> windows;  // the last one is active
  // Copies handed out by save_screen and save_area and not put back yet:
  // the kit owns them until then.
  std::vector<std::unique_ptr<ScreenCopy>> screen_copies;
  std::vector<std::unique_ptr<AreaCopy>> area_copies;
  Display* display = nullptr;  // null: the do-nothing one
  bool full_screen = false;
  CursorState start_cursor;
  std::uint8_t clear_attr = BLANK_ATTR;  // what console_clear fills with
  CriticalErrorTexts critical_texts;     // the prompt's words for what failed
  // Memory taken at start-up and given back when memory runs out, so that
  // the refusal has room to be carried out.
  std::unique_ptr<char[]> memory_reserve;
};

// The kit's state of this run; reset_kit (kit/init.h) starts it afresh.
// A plain object, since it is reached for every cell the kit touches.
extern KitState the_kit_state;
inline KitState& kit_state() { return the_kit_state; }

}  // namespace kit
