#include "app/startup.h"

#include "app/program.h"
#include "kit/console.h"
#include "kit/critical.h"
#include "kit/display.h"
#include "kit/init.h"
#include "log/load_log.h"
#include "sys/console.h"
#include "sys/file.h"
#include "ui/frame.h"
#include "ui/view.h"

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

// What the critical-error prompt says failed: the only file is the log.
constexpr kit::CriticalErrorTexts LOG_ERROR_TEXTS{
    .open = "Error opening the caller log",
    .length = "Error measuring the caller log",
    .seek = "Seek error on the caller log",
    .read = "Read fault on the caller log",
    .close = "Error closing the caller log",
};

// The status an output call leaves: its result's low byte, 255 when it failed.
int status_of_output(int result) { return result < 0 ? 255 : result & 0xFF; }

}  // namespace

std::int32_t lines_to_load(std::int64_t length) {
  const std::int64_t records = length / RECORD_SIZE;
  return records >= MAX_LINES ? MAX_LINES : static_cast<std::int32_t>(records);
}

int program_main(int argc, char** argv) {
  kit::TcxlInit();
  kit::set_critical_error_texts(LOG_ERROR_TEXTS);

  saved_screen = kit::save_screen();
  if (!saved_screen) sys::put_line("Unable to save video screen");

  if (argc < 2) return status_of_output(sys::put_line(USAGE_TEXT));

  const char* path = argv[1];
  log_fd = sys::file_open_shared(path);
  if (log_fd == -1) {
    kit::cursor_normal();
    if (saved_screen) kit::restore_screen(saved_screen);
    saved_screen = nullptr;
    sys::print_format("Unable to open %s file\n\n", path);
    sys::put_line("SHARE.EXE must be loaded to run Tarnwick on a network!");
    sys::end_run(1);
  }

  const std::int64_t length = sys::file_length(log_fd);
  if (length == -1) {
    // The status is the message's length, but a failure must never end as 0.
    const int status = status_of_output(sys::print_format("Unable to determine size of file %s", path));
    return status == 0 ? 255 : status;
  }

  num_lines = lines_to_load(length);

  // The run turns full-screen here, as it starts viewing.
  kit::cursor_hide();
  kit::begin_full_screen();
  draw_frame();
  load_log();
  run_view();
}
