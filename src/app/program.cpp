/*
 * Holds the variables that the program's parts share, and the two ways of leaving their state:
 * ending the process or resetting everything for another run.
 */
#include "app/program.h"

#include <cstring>

#include "kit/console.h"
#include "kit/init.h"
#include "sys/console.h"

char line_table[MAX_LINES][RECORD_SIZE];
kit::ScreenCopy* saved_screen = nullptr;
int log_fd = -1;
std::int32_t num_lines = 0;
std::int16_t cur_line = 0;
std::int16_t color_line = 0;
std::uint16_t line_attr = PLAIN_LINE_ATTR;
kit::AreaCopy* help_area = nullptr;

void clear_line_table() { std::memset(line_table, 0, sizeof line_table); }

// The screen is restored before the console is cleared, and skipped when no copy was saved.
void end_program() {
  kit::cursor_normal();
  if (saved_screen) kit::restore_screen(saved_screen);
  saved_screen = nullptr;
  kit::console_clear();
  kit::console_write("\r\n\n");
  sys::end_run(0);
}

void reset_program() {
  // The kit frees the copies that saved_screen and help_area point to.
  kit::reset_kit();
  clear_line_table();
  saved_screen = nullptr;
  log_fd = -1;
  num_lines = 0;
  cur_line = 0;
  color_line = 0;
  line_attr = PLAIN_LINE_ATTR;
  help_area = nullptr;
}
