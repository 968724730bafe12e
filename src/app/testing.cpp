#include "app/testing.h"

#include "kit/testing.h"
#include "log/color_of_line.h"
#include "log/filter.h"
#include "log/load_log.h"
#include "run/end_program.h"
#include "ui/help.h"
#include "ui/view.h"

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
