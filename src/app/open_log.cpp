#include "tarnwick/app/open_log.h"

#include <algorithm>
#include <cstring>

#include "tarnwick/app/command_line.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/sys/console.h"
#include "tarnwick/sys/file.h"

const char* const INPUT_IS_TERMINAL =
    "tarnwick: -: standard input is a terminal, not a log; pipe one in (zcat CALLER.1.gz | tarnwick -), "
    "or name a file called - as ./-";

namespace {

constexpr int STANDARD_INPUT = 0;

}  // namespace

LogOpening open_named_log(const char* path) {
  if (std::strcmp(path, "-") == 0) {
    if (sys::input_is_terminal()) return LogOpening::input_terminal;
    log_fd = STANDARD_INPUT;
  } else {
    log_fd = sys::file_open_shared(path);
    if (log_fd == -1) return LogOpening::failed;
  }
  log_is_stream = sys::file_is_stream(log_fd);
  return LogOpening::opened;
}

void size_line_table(std::int64_t lines, std::int64_t length) {
  if (lines == 0) return;  // the table of MAX_LINES, as without -n
  if (log_is_stream) {
    // The ring grows as the stream brings lines, up to this.
    line_capacity = static_cast<std::int32_t>(lines == ALL_LINES ? MOST_LINES : lines);
    return;
  }
  // As many lines as are wanted (a follower appends up to them), slots for
  // those the file has.
  const std::int64_t records = std::max<std::int64_t>(length, 0) / RECORD_SIZE;
  const std::int64_t wanted = lines == ALL_LINES ? MOST_LINES : lines;
  line_capacity = static_cast<std::int32_t>(wanted);
  reserve_line_slots(static_cast<std::int32_t>(std::min(wanted, records)));
}
