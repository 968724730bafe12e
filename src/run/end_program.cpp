#include "tarnwick/run/end_program.h"

#include "tarnwick/kit/console.h"
#include "tarnwick/sys/console.h"

kit::ScreenCopy* saved_screen = nullptr;

void end_program() {
  kit::cursor_normal();
  if (saved_screen) kit::restore_screen(saved_screen);
  // The kit keeps a copy only until it is put back.
  saved_screen = nullptr;
  kit::console_clear();
  kit::console_write("\r\n\n");
  sys::end_run(0);
}
