#include "tarnwick/app/reset_program.h"

#include "tarnwick/kit/testing.h"
#include "tarnwick/log/color_of_line.h"
#include "tarnwick/log/filter.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/run/end_program.h"
#include "tarnwick/ui/help.h"
#include "tarnwick/ui/view.h"

void reset_program() {
  // The kit frees the copies that saved_screen and help_area point to.
  kit::reset_kit();
  clear_line_table();
  saved_screen = nullptr;
  log_fd = -1;
  num_lines = 0;
  log_is_stream = false;
  cur_line = 0;
  color_line = 0;
  line_attr = PLAIN_LINE_ATTR;
  help_area = nullptr;
  clear_filter();
}
