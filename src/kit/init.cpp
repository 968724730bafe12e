#include "tarnwick/kit/init.h"

#include <cstdio>
#include <new>

#include "tarnwick/kit/critical.h"
#include "tarnwick/kit/display.h"
#include "state.h"
#include "tarnwick/kit/testing.h"
#include "tarnwick/sys/console.h"
#include "tarnwick/sys/faults.h"
#include "tarnwick/sys/testing.h"

namespace kit {
namespace {

// The kit's working buffer on the PC. Here it is memory held in reserve: a
// machine short of memory is refused before anything is shown, and when
// memory runs out later the reserve is given back, so that what the refusal
// needs (the exception that carries the failure to the top, the strings
// that give the terminal back) finds room.
constexpr std::size_t MEMORY_RESERVE_BYTES = 64 * 1024;

constexpr const char* NO_MEMORY = "Insufficient memory for program -- exiting!";

[[noreturn]] void refuse(const char* why, bool bell, int status) {
  std::fprintf(stderr, "\n%s%s\n", why, bell ? "\a" : "");
  sys::end_run(status);
}

// Runs first at every end of the run after start-up, Abort excepted.
void exit_hook() {
  const CursorState& start = kit_state().start_cursor;
  screen().cursor_row = start.row;
  screen().cursor_col = start.col;
  screen().cursor_shape = start.shape;
  sys::set_critical_handler(nullptr);
  end_full_screen();
}

}  // namespace

void TcxlInit() {
  // DOS 2.0 or later is always at hand here.
  if (sys::allocation_allowed(MEMORY_RESERVE_BYTES))
    kit_state().memory_reserve.reset(new (std::nothrow) char[MEMORY_RESERVE_BYTES]);
  if (!kit_state().memory_reserve) refuse(NO_MEMORY, true, 254);
  std::set_new_handler(on_memory_exhausted);
  switch (display().probe()) {
    case Probe::ready: break;
    case Probe::no_terminal: refuse("No terminal to display on -- exiting!", true, 255);
    case Probe::unknown_type:
      refuse("Unknown terminal type, see TERM -- exiting!", true, 255);
    case Probe::narrow: refuse("Unsupported 40-column video mode -- exiting!", true, 255);
    case Probe::cannot_address:
      refuse("Terminal type cannot place the cursor, see TERM -- exiting!", true, 255);
    case Probe::no_handle:
      refuse("Too many open files to read the terminal type's terminfo entry -- exiting!", true, 255);
    case Probe::unreadable_type:
      refuse("Terminal type's terminfo entry cannot be read, see TERM -- exiting!", true, 255);
    case Probe::no_memory: refuse(NO_MEMORY, true, 254);
  }
  // National language data is the locale, which the presenter takes from the
  // environment; one that cannot be set falls back to plain glyphs.

  const Screen& s = screen();
  kit_state().start_cursor = CursorState{s.cursor_row, s.cursor_col, s.cursor_shape};
  kit_state().clear_attr = static_cast<std::uint8_t>(s.at(s.cursor_row, s.cursor_col).attr & 0x7F);
  sys::set_critical_handler(critical_error_prompt);
  sys::set_exit_hook(exit_hook);
}

void refuse_for_memory() {
  // An allocation that fails while the refusal is under way (the presenter's,
  // as it gives the terminal back) is left to the code that made it.
  static bool refusing = false;
  if (refusing) throw std::bad_alloc();
  refusing = true;
  // Full-screen mode is left first (the exit hook that follows finds it
  // left already): the refusal then stays on the user's own screen rather
  // than on the one just left.
  try {
    end_full_screen();
  } catch (const std::bad_alloc&) {
    // The presenter gives the terminal back on its own when it cannot build
    // what it would send; the refusal goes out all the same.
  }
  refusing = false;
  refuse(NO_MEMORY, true, 254);
}

void on_memory_exhausted() {
  // The reserve goes back, and the failure is carried to the top of the run
  // (which refuses), so that what lies between is unwound properly.
  if (kit_state().memory_reserve) {
    kit_state().memory_reserve.reset();
    throw std::bad_alloc();
  }
  // Before start-up made the reserve, or after it was given back, there may
  // be no room even for the exception: the refusal comes from here.
  refuse_for_memory();
}

void reset_kit() {
  end_full_screen();
  std::set_new_handler(nullptr);
  kit_state() = KitState{};
  sys::reset_services();
}

}  // namespace kit
