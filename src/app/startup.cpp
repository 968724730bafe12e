#include "app/startup.h"

#include "kit/init.h"
#include "log/line_table.h"
#include "log/load_log.h"
#include "sys/console.h"
#include "sys/file.h"
#include "ui/frame.h"
#include "ui/view.h"

kit::ScreenCopy* saved_screen = nullptr;
int log_fd = -1;
std::int32_t num_lines = 0;

namespace {

// One string, printed with a line end after it: twelve lines in all.
constexpr const char* USAGE_TEXT =
    "\n"
    "Tarnwick v1.1 PCBoard Caller Log Viewer\n"
    "Copyright (C) 2026, The Tarnwick Team. Free to use and share.\n"
    "\n"
    "This program colorizes and displays a PCBoard 14.x CALLER log file\n"
    "in reverse order, so most recent activity is shown first.\n"
    "\n"
    "Run it by typing:   Tarnwick <filename>\n"
    "\n"
    "Where <filename> is the name of the caller log to display.\n"
    "\n";

// The status an output call leaves: its result's low byte, 255 when it failed.
int status_of_output(int result) { return result < 0 ? 255 : result & 0xFF; }

}  // namespace

int program_main(int argc, char** argv) {
  kit::TcxlInit();

  saved_screen = kit::save_screen();
  if (!saved_screen) sys::print_line("Unable to save video screen");

  if (argc < 2) return status_of_output(sys::print_line(USAGE_TEXT));

  const char* path = argv[1];
  log_fd = sys::file_open_shared(path);
  if (log_fd == -1) {
    sys::cursor_normal();
    if (saved_screen) kit::restore_screen(saved_screen);
    saved_screen = nullptr;
    sys::print_format("Unable to open %s file\n\n", path);
    sys::print_line("SHARE.EXE must be loaded to run Tarnwick on a network!");
    sys::end_run(1);
  }

  const std::int64_t length = sys::file_length(log_fd);
  if (length == -1) {
    // The status is the message's length, but a failure must never end as 0.
    const int status = status_of_output(sys::print_format("Unable to determine size of file %s", path));
    return status == 0 ? 255 : status;
  }

  const std::int64_t records = length / RECORD_SIZE;
  num_lines = records >= MAX_LINES ? MAX_LINES : static_cast<std::int32_t>(records);

  sys::cursor_hide();
  draw_frame();
  load_log();
  run_view();
}

void end_program() {
  sys::cursor_normal();
  if (saved_screen) kit::restore_screen(saved_screen);
  saved_screen = nullptr;
  sys::console_clear();
  sys::console_write("\r\n\n");
  sys::end_run(0);
}
