#include "tarnwick/app/print_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tarnwick/app/open_log.h"
#include "tarnwick/app/startup.h"
#include "tarnwick/kit/line_format.h"
#include "tarnwick/log/color_of_line.h"
#include "tarnwick/log/filter.h"
#include "tarnwick/log/follow_log.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/log/read_stream.h"
#include "tarnwick/log/search_log.h"
#include "tarnwick/sys/console.h"
#include "tarnwick/sys/file.h"
#include "tarnwick/sys/watch.h"

namespace {

constexpr int FAILED_STATUS = 1;
constexpr int REFUSED_STATUS = 2;
// Output goes out in pieces of about this size: a buffer that stays in the
// first-level cache, and whose few pages are all a run touches of it.
constexpr std::size_t OUTPUT_PIECE = 16 * 1024;

// One line on standard error: the program, what failed on `path`, and the
// system's reason.
int fail(const char* what, const char* path, int err) {
  const std::string text =
      std::string("tarnwick: ") + what + " " + sys::path_in_message(path) + ": " + std::strerror(err);
  sys::put_error_line(text.c_str());
  return FAILED_STATUS;
}

// auto: colour on a terminal that shows colour, unless the user asked for
// none (NO_COLOR set and not empty, as that convention has it).
bool wants_colour(ColourChoice choice) {
  if (choice != ColourChoice::automatic) return choice == ColourChoice::always;
  const char* term = std::getenv("TERM");
  const char* no_colour = std::getenv("NO_COLOR");
  return sys::output_is_terminal() && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 &&
         (no_colour == nullptr || *no_colour == '\0');
}

// The text of a line as the view shows it, its trailing blanks dropped.
// Blanks are looked at 8 at a time: most lines end in many.
std::string_view printed_text(const char* line) {
  std::size_t length = strnlen(line, LINE_TEXT_LEN);
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020;
  for (std::uint64_t eight = 0; length >= 8; length -= 8) {
    std::memcpy(&eight, line + length - 8, sizeof eight);
    if (eight != EIGHT_BLANKS) break;
  }
  while (length > 0 && line[length - 1] == ' ') --length;
  return {line, length};
}

// Writes lines `from` to num_lines - 1 of the table, oldest first; false
// when the output failed.
bool write_lines(bool colour, std::int32_t from = 0) {
  kit::LineFormat& format = kit::line_format();
  std::string out;
  out.reserve(OUTPUT_PIECE + 256);
  for (std::int32_t line = from; line < num_lines; ++line) {
    std::uint8_t attr = PLAIN_LINE_ATTR;
    if (colour) {
      color_line = line;
      attr = static_cast<std::uint8_t>(color_of_line() & 0xFF);
    }
    format.append(out, printed_text(line_table[line]), attr, colour);
    if (out.size() >= OUTPUT_PIECE) {
      if (!sys::write_output(out)) return false;
      out.clear();
    }
  }
  return sys::write_output(out);
}

// -f: whole records as the board appends them, like tail -f; a log read
// afresh (emptied, replaced) is said on standard error and printed whole.
// Ends only when the output fails.
int follow_printing(const char* path, const sys::FileState& loaded, bool colour) {
  if (log_is_stream) {
    if (stream_ended) return 0;
    start_following_stream(log_fd);
  } else if (!start_following(path, loaded)) {
    sys::put_error_line(("tarnwick: cannot watch " + sys::path_in_message(path)).c_str());
    return FAILED_STATUS;
  }
  // A stream is followed to its end; a file until the output fails.
  while (!follow_descriptors().empty()) {
    sys::wait_for_any(follow_descriptors());
    const LogChanges changes = take_log_changes();
    if (changes.reloaded) {
      sys::put_error_line(("tarnwick: " + sys::path_in_message(path) + " was emptied or replaced: read afresh").c_str());
    }
    if (!changes.reloaded && changes.appended == 0) continue;
    const std::int32_t from = changes.reloaded ? 0 : num_lines - changes.appended;
    if (!write_lines(colour, from)) return fail("cannot write the lines of", path, errno);
  }
  return 0;
}

}  // namespace

int print_log(const CommandLine& command_line) {
  const char* path = command_line.path;
  if (path == nullptr) {
    sys::put_error_line("tarnwick: --print needs the log's path (- for standard input); see 'tarnwick --help'");
    return REFUSED_STATUS;
  }
  switch (open_named_log(path)) {
    case LogOpening::opened: break;
    case LogOpening::input_terminal: sys::put_error_line(INPUT_IS_TERMINAL); return REFUSED_STATUS;
    case LogOpening::failed: return fail("cannot open", path, errno);
  }

  set_filter(command_line.matches, command_line.calls);

  bool read_failed = false;
  sys::FileState loaded;
  if (log_is_stream) {
    size_line_table(command_line.lines, -1);
    // Through the filter, if one is set, as it is read.
    read_failed = !read_stream(command_line.follow);
    if (filter_on()) set_line_filter(filter_keeps_line);
  } else {
    const std::int64_t length = sys::file_length(log_fd);
    if (length == -1) return fail("cannot take the length of", path, errno);
    size_line_table(command_line.lines, length);
    num_lines = lines_to_load(length);
    loaded = sys::handle_state(log_fd);
    if (filter_on()) {
      // The whole log, from its end, for the lines the filter takes.
      loaded_end = search_records(log_fd, nullptr);
      read_failed = loaded_end == -1;
      set_line_filter(filter_keeps_line);
    } else {
      loaded_end = read_newest_records(log_fd, num_lines, &read_failed);
      if (loaded_end == -1) return fail("cannot seek in", path, errno);
    }
  }
  const int read_error = errno;
  // A stream that is followed stays open for its follower.
  if (!(log_is_stream && command_line.follow && !stream_ended)) sys::file_close(log_fd);

  const bool colour = wants_colour(command_line.colour);
  kit::line_format().start();
  const bool written = write_lines(colour);
  const int write_error = errno;
  // The lines read before a failed read are out; the failure still counts.
  if (read_failed) return fail("a read failed in", path, read_error);
  if (!written) return fail("cannot write the lines of", path, write_error);
  if (command_line.follow) return follow_printing(path, loaded, colour);
  return 0;
}
