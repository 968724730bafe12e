#include "kit/init.h"

#include <cstdio>
#include <new>

#include "kit/critical.h"
#include "kit/display.h"
#include "kit/state.h"
#include "sys/console.h"
#include "sys/faults.h"
#include "sys/state.h"

namespace kit {
namespace {

// The kit's working buffer on the PC; asked for so that a machine short of
// memory is refused before anything is shown.
constexpr std::size_t WORK_BUFFER_BYTES = 4096;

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
  if (in_full_screen()) display().show(screen());
  end_full_screen();
}

}  // namespace

void TcxlInit() {
  // DOS 2.0 or later is always at hand here.
  if (!sys::allocation_allowed(WORK_BUFFER_BYTES))
    refuse(NO_MEMORY, true, 254);
  switch (display().probe()) {
    case Probe::ready: break;
    case Probe::no_terminal: refuse("No terminal to display on -- exiting!", true, 255);
    case Probe::unknown_type:
      refuse("Unknown terminal type, see TERM -- exiting!", true, 255);
    case Probe::narrow: refuse("Unsupported 40-column video mode -- exiting!", true, 255);
    case Probe::cannot_address:
      refuse("Terminal type cannot place the cursor, see TERM -- exiting!", true, 255);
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
  // Full-screen mode is left first, and nothing more is drawn (the exit
  // hook draws only in full-screen mode): the refusal then stays on the
  // user's own screen rather than on the one just left.
  try {
    end_full_screen();
  } catch (const std::bad_alloc&) {
    // The presenter gives the terminal back on its own when it cannot build
    // what it would send; the refusal goes out all the same.
  }
  refuse(NO_MEMORY, true, 254);
}

void reset_kit() {
  end_full_screen();
  kit_state() = KitState{};
  sys::reset_services();
}

}  // namespace kit
