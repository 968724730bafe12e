#include "tarnwick/ui/view.h"

#include <algorithm>

#include "tarnwick/kit/display.h"
#include "tarnwick/kit/keys.h"
#include "tarnwick/kit/window.h"
#include "tarnwick/log/color_of_line.h"
#include "tarnwick/log/filter.h"
#include "tarnwick/log/follow_log.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/run/end_program.h"
#include "tarnwick/ui/help.h"

std::int32_t cur_line = 0;

namespace {

// Row r shows line cur_line + VIEW_ROWS - r whenever a key is awaited: the
// bottom row line cur_line + 1, and the line just above the top row is
// cur_line + ABOVE_TOP.
constexpr int BOTTOM_ROW = VIEW_ROWS - 1;
constexpr int ABOVE_TOP = VIEW_ROWS + 1;
// PgDn rolls every line below the window, down to the oldest page, when
// there are at most this many; with more it takes a full page step.
constexpr int PGDN_ROLL_LIMIT = 20;

// Chooses the line's colour and makes it the attribute of what follows.
void set_line_colour(int line) {
  color_line = line;
  color_of_line();
  kit::set_window_attr(line_attr & 0xFF);
}

void print_line(int line, const char* format) {
  set_line_colour(line);
  kit::window_printf(format, line_table[line]);
}

// One row toward older lines: the rows move up, line cur_line enters at the
// bottom.
void step_older() {
  set_line_colour(cur_line);
  kit::window_goto(BOTTOM_ROW, 0);
  kit::scroll_window_line(1, BOTTOM_ROW, 1);
  kit::window_printf(" %s\r\n", line_table[cur_line]);
  --cur_line;
}

// One row toward newer lines: the rows move down, the line above the top
// row enters at the top.
void step_newer() {
  set_line_colour(cur_line + ABOVE_TOP);
  kit::window_goto(0, 0);
  kit::scroll_window_line(1, 0, 0);
  kit::window_printf(" %s", line_table[cur_line + ABOVE_TOP]);
  ++cur_line;
}

// Up, and a followed log's new line, place the cursor and scroll before
// they choose the new line's colour, so the blank row opens in the
// attribute of the line printed before. The older rows move down.
void enter_at_top(int line) {
  kit::window_goto(0, 0);
  kit::scroll_window_line(1, 0, 0);
  set_line_colour(line);
  kit::window_printf(" %s", line_table[line]);
}

void step_up() {
  enter_at_top(cur_line + ABOVE_TOP);
  ++cur_line;
}

// Each one-row step of a page key reaches the screen on its own.
void show_step() { kit::show_screen(); }

// Clears the window and prints a window of lines from `top` down, or as
// many as there are down to line 0.
void redraw_from(int top) {
  kit::clear_window(LOG_WINDOW_ATTR);
  cur_line = top;
  for (int row = 0; row < VIEW_ROWS && cur_line >= 0; ++row) {
    print_line(cur_line, " %s\r\n");
    --cur_line;
  }
}

void page_down() {
  const int below = cur_line + 1;
  const int steps = below > PGDN_ROLL_LIMIT ? PAGE_STEP : below;
  for (int i = 0; i < steps; ++i) {
    step_older();
    show_step();
  }
}

// With no line above the top row (newer <= 0) nothing moves.
void page_up() {
  const std::int32_t newer = num_lines - cur_line - ABOVE_TOP;
  const std::int32_t steps = newer >= PAGE_STEP ? PAGE_STEP : newer;
  for (std::int32_t i = 0; i < steps; ++i) {
    step_newer();
    show_step();
  }
}

// Lines that came in while the view was away from the newest line, not
// counting those that dropped out of the table since: the border shows how
// many of them wait above the top row.
std::int32_t arrived_away = 0;

// The lines of the table newer than the top row's.
std::int32_t lines_above() {
  return num_lines <= VIEW_ROWS ? 0 : num_lines - cur_line - ABOVE_TOP;
}

// The newest line is on the top row (a short log always has it there).
bool at_newest() { return lines_above() <= 0; }

void show_waiting() {
  if (at_newest()) arrived_away = 0;
  show_lines_waiting(std::min(arrived_away, lines_above()));
}

// Takes in what a look at the followed log brought. At the newest line the
// new lines come in at the top; elsewhere the rows keep their lines and the
// border counts the new ones waiting above.
void take_in_log_changes() {
  const bool was_at_newest = at_newest();
  const LogChanges changes = take_log_changes();
  if (changes.reloaded) {
    arrived_away = 0;
    redraw_from(num_lines - 1);
    show_log_reloaded();
    return;
  }
  if (changes.appended == 0) return;
  // The lines the rows show moved down the table by those dropped from it.
  // Rows whose lines left the table keep showing them; the line above the
  // top row stays one of the table.
  cur_line = static_cast<std::int16_t>(std::max(cur_line - changes.dropped, -ABOVE_TOP));
  if (!was_at_newest) {
    arrived_away += changes.appended;
  } else if (changes.appended >= VIEW_ROWS) {
    redraw_from(num_lines - 1);
  } else {
    for (int line = num_lines - changes.appended; line < num_lines; ++line) enter_at_top(line);
    cur_line = static_cast<std::int16_t>(num_lines > VIEW_ROWS ? num_lines - ABOVE_TOP : -1);
  }
  show_waiting();
}

}  // namespace

void run_view() {
  // The newest lines from the top row down: a full window, or every line of
  // a shorter log, line 0 included. A log that fills the window leaves
  // cur_line at num_lines - ABOVE_TOP; a shorter one shows all it has,
  // cur_line -1.
  cur_line = num_lines - 1;
  std::int32_t printed = 0;
  while (cur_line >= 0 && printed < VIEW_ROWS) {
    print_line(cur_line, " %s\r\n");
    ++printed;
    --cur_line;
  }

  for (;;) {
    const std::uint16_t key = kit::read_key(follow_descriptors());
    if (key == kit::WATCH_WAKE) {
      take_in_log_changes();
      // Lines that came in, or a log read afresh, change what a filter found.
      if (filter_on()) show_filter(true);
      continue;
    }
    switch (key) {
      case kit::PC_DOWN:
        if (cur_line >= 1) step_older();
        break;
      case kit::PC_UP:
        // Only when a line newer than the top row exists.
        if (cur_line + ABOVE_TOP < num_lines) step_up();
        break;
      case kit::PC_PGDN: page_down(); break;
      case kit::PC_PGUP: page_up(); break;
      case kit::PC_HOME: redraw_from(num_lines - 1); break;
      case kit::PC_END: redraw_from(std::min<std::int32_t>(num_lines - 1, VIEW_ROWS - 1)); break;
      case kit::PC_ALT_H: show_help(); break;
      case kit::PC_ALT_X: end_program();
      default: continue;  // no key of the view: nothing changes
    }
    // Once the sysop acts, the reload notice has been seen.
    if (!follow_descriptors().empty()) {
      clear_border_notice();
      show_waiting();
    }
  }
}
