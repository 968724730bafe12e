#include "tarnwick/app/startup.h"

#include "tarnwick/app/command_line.h"
#include "tarnwick/app/open_log.h"
#include "tarnwick/app/print_log.h"

#include <cstring>
#include <new>
#include <string>

#include "tarnwick/kit/console.h"
#include "tarnwick/kit/critical.h"
#include "tarnwick/kit/display.h"
#include "tarnwick/kit/init.h"
#include "tarnwick/log/filter.h"
#include "tarnwick/log/follow_log.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/log/read_stream.h"
#include "tarnwick/log/search_log.h"
#include "tarnwick/run/end_program.h"
#include "tarnwick/sys/console.h"
#include "tarnwick/sys/file.h"
#include "tarnwick/sys/watch.h"
#include "tarnwick/ui/frame.h"
#include "tarnwick/ui/view.h"

namespace {

// The program's name and version and the makers' notice: lines 2 and 3 of
// the usage text, and all that --version prints.
#define TARNWICK_TITLE                        \
  "Tarnwick v1.1 PCBoard Caller Log Viewer\n" \
  "Copyright (C) 2026, The Tarnwick Team. Free to use and share."

// One string, printed with a line end after it: twelve lines in all.
constexpr const char* USAGE_TEXT =
    "\n"
    TARNWICK_TITLE "\n"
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

constexpr const char* VERSION_TEXT = TARNWICK_TITLE;

// The status an output call leaves: its result's low byte, 255 when it failed.
int status_of_output(int result) { return result < 0 ? 255 : result & 0xFF; }

// The answer to --help or --version: 0 once the text is out, 255 when it
// could not be written.
int answer(const char* text) { return sys::put_line(text) < 0 ? 255 : 0; }

// Status of a command line with a wrong option: nothing is drawn.
constexpr int REFUSED_STATUS = 2;

// The run from the command line on. It ends the run itself, except after
// the usage text and the length failure, where it returns the status.
int run(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv);
  // Answered before the kit starts, so they need no terminal: in a pipe, or
  // with none at all.
  if (command_line.request == Request::help) return answer(USAGE_TEXT) == 0 ? answer(OPTIONS_TEXT) : 255;
  if (command_line.request == Request::version) return answer(VERSION_TEXT);
  if (command_line.request == Request::refused) {
    sys::put_error_line(command_line.refusal.c_str());
    return REFUSED_STATUS;
  }
  if (command_line.path && std::strcmp(command_line.path, "-") == 0 && sys::input_is_terminal()) {
    sys::put_error_line(INPUT_IS_TERMINAL);
    return REFUSED_STATUS;
  }
  // Printing needs no terminal: the kit is not started.
  if (command_line.print) return print_log(command_line);

  kit::TcxlInit();
  kit::set_critical_error_texts(LOG_ERROR_TEXTS);

  saved_screen = kit::save_screen();
  if (!saved_screen) sys::put_line("Unable to save video screen");

  const char* path = command_line.path;
  if (!path) return status_of_output(sys::put_line(USAGE_TEXT));

  if (open_named_log(path) != LogOpening::opened) {
    kit::cursor_normal();
    if (saved_screen) kit::restore_screen(saved_screen);
    saved_screen = nullptr;
    sys::print_format("Unable to open %s file\n\n", sys::path_in_message(path).c_str());
    sys::put_line("SHARE.EXE must be loaded to run Tarnwick on a network!");
    sys::end_run(1);
  }

  // A stream has no length: it is read to its end while the notice shows.
  const std::int64_t length = log_is_stream ? 0 : sys::file_length(log_fd);
  if (length == -1) {
    // The status is the message's length with the path as given (whatever
    // of it shows as '?'), but a failure must never end as 0.
    const std::string shown = sys::path_in_message(path);
    const int written = sys::print_format("Unable to determine size of file %s", shown.c_str());
    const int as_given = written + static_cast<int>(std::strlen(path)) - static_cast<int>(shown.size());
    const int status = status_of_output(written < 0 ? -1 : as_given);
    return status == 0 ? 255 : status;
  }

  set_filter(command_line.matches, command_line.calls);
  if (log_is_stream) {
    size_line_table(command_line.lines, -1);
  } else {
    size_line_table(command_line.lines, length);
    num_lines = lines_to_load(length);
    // A search reads the whole log, from its end.
    if (!filter_on()) advise_log_tail(length);
  }

  // The run turns full-screen here, as it starts viewing.
  kit::cursor_hide();
  kit::begin_full_screen();
  draw_frame();
  // The file as opened, before the load closes it: one renamed over the
  // path meanwhile is then read afresh once following starts.
  const sys::FileState loaded = command_line.follow ? sys::handle_state(log_fd) : sys::FileState{};
  follow_stream = command_line.follow && log_is_stream;
  if (filter_on()) {
    show_filter(false);
    // A stream is read forward, through the filter, as it is loaded.
    if (log_is_stream) {
      load_log();
    } else {
      search_log();
      // The follower goes on where the search ended.
      loaded_end = searched_end;
    }
    show_filter(true);
    // The follower asks the filter.
    set_line_filter(filter_keeps_line);
  } else {
    load_log();
  }
  if (follow_stream) {
    // A stream that has not ended at load is read on as it grows.
    if (!stream_ended) start_following_stream(log_fd);
  } else if (command_line.follow) {
    start_following(path, loaded);
  }
  run_view();
}

}  // namespace

std::int32_t lines_to_load(std::int64_t length) {
  const std::int64_t records = length / RECORD_SIZE;
  return records >= line_capacity ? line_capacity : static_cast<std::int32_t>(records);
}

int program_main(int argc, char** argv) {
  // Memory may run out anywhere: in the kit, in the presenter while it
  // draws, even while the terminal is given back. Every such failure ends
  // the run the one way, with the kit's refusal.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    kit::refuse_for_memory();
  }
}
