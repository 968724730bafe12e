#include "tarnwick/log/load_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>

#include "tarnwick/kit/display.h"
#include "tarnwick/kit/screen.h"
#include "tarnwick/kit/window.h"
#include "tarnwick/log/read_stream.h"
#include "tarnwick/log/record_line.h"
#include "tarnwick/sys/file.h"

namespace {

// The table of every run that keeps MAX_LINES lines or fewer.
char default_table[MAX_LINES][RECORD_SIZE];
// The slots of line_table: MAX_LINES for default_table, else those of the
// block that was allocated for it.
std::int32_t table_slots = MAX_LINES;

}  // namespace

char (*line_table)[RECORD_SIZE] = default_table;
std::int32_t line_capacity = MAX_LINES;
int log_fd = -1;
std::int32_t num_lines = 0;
bool log_is_stream = false;
std::int64_t loaded_end = 0;

void clear_line_table() {
  if (line_table != default_table) std::free(line_table);
  line_table = default_table;
  table_slots = MAX_LINES;
  line_capacity = MAX_LINES;
  std::memset(default_table, 0, sizeof default_table);
}

std::int32_t line_slots() { return table_slots; }

void reserve_line_slots(std::int32_t slots) {
  if (slots <= table_slots) return;
  // A block of this size comes straight from the system, zeroed, and realloc
  // moves its pages rather than their bytes: a slot costs memory only once
  // a line is read into it.
  void* block = line_table == default_table ? std::calloc(static_cast<std::size_t>(slots), RECORD_SIZE)
                                            : std::realloc(line_table, static_cast<std::size_t>(slots) * RECORD_SIZE);
  if (block == nullptr) throw std::bad_alloc();
  auto* table = static_cast<char(*)[RECORD_SIZE]>(block);
  // The slots added behind the old ones are not cleared, which would take
  // their memory at once: the loaders fill every slot they count.
  if (line_table == default_table) std::memcpy(table, default_table, sizeof default_table);
  line_table = table;
  table_slots = slots;
}

namespace {

constexpr int NOTICE_ATTR = 0xCE;   // blinking yellow on red
constexpr int CLEARED_ATTR = 0x0F;  // white on black
constexpr int NOTICE_ROW = 8;

// The notice is a 29-column block: a blank row, the words, a blank row.
constexpr char NOTICE_BLANK_ROW[] = "                             \n";
constexpr char NOTICE_TEXT_ROW[] = " Loading File... Please wait \n";
static_assert(sizeof NOTICE_BLANK_ROW == sizeof NOTICE_TEXT_ROW);

// Moves to the first of the newest `lines` whole records; the position, or
// -1. A log that is no whole number of records long and does not end in
// CR LF ends in bytes that are no record: one the board is still writing,
// or a Ctrl-Z that a copy put behind the last record. Those bytes are left
// out and the records are counted from the start of the file. Any other
// log is read from its end, so a record appended since start-up is
// loaded, and one with a part of a record in front still lines up. The
// length is taken here, not at start-up, for the same reason.
std::int64_t seek_to_newest_records(int fd, int lines) {
  const std::int64_t back = -static_cast<std::int64_t>(lines) * RECORD_SIZE;
  if (lines > 0) {
    const std::int64_t length = sys::file_length(fd);
    if (records_from_start(fd, length)) {
      // Before the start of the file when it has shrunk: a seek failure.
      return sys::file_seek_start(fd, length / RECORD_SIZE * RECORD_SIZE + back);
    }
  }
  return sys::file_seek_end(fd, back);
}

}  // namespace

void make_line_in_place(char* record) { make_line(record); }

std::int64_t first_byte_after_records(int fd, std::int64_t length) {
  if (length % RECORD_SIZE != 0 && !ends_in_line_end(fd, length)) return length / RECORD_SIZE * RECORD_SIZE;
  return length;
}

void show_loading_notice() {
  kit::set_window_attr(NOTICE_ATTR);
  kit::window_goto(NOTICE_ROW, 1);
  kit::window_puts_centred(NOTICE_BLANK_ROW);
  kit::window_puts_centred(NOTICE_TEXT_ROW);
  kit::window_puts_centred(NOTICE_BLANK_ROW);
  // On a slow share the reads take a while: the notice is seen meanwhile.
  kit::show_screen();
}

void show_loading_progress(int percent) {
  // On the notice's last row, which is blank until then: as wide as it.
  char row[sizeof NOTICE_BLANK_ROW];
  std::snprintf(row, sizeof row, "%*s%3d%% read%*s\n", 10, "", std::clamp(percent, 0, 100), 10, "");
  kit::set_window_attr(NOTICE_ATTR);
  kit::window_goto(NOTICE_ROW + 2, 1);
  kit::window_puts_centred(row);
  kit::show_screen();
}

void advise_log_tail(std::int64_t length) {
  // One record more than are loaded: the tail's own part of a record, or
  // a record appended since, is looked at too.
  const std::int64_t tail = (std::int64_t{std::clamp<std::int32_t>(num_lines, 0, line_capacity)} + 1) * RECORD_SIZE;
  sys::file_will_read(log_fd, std::max<std::int64_t>(0, length - tail));
}

namespace {

// The records of one read of many: enough for the 700 of a run without -n
// in one, and a table of any size in reads that stay in the caches.
constexpr int RECORDS_AT_ONCE = 8192;

}  // namespace

// Fills the line table with the newest records of the log, oldest in slot 0.
// The loader stops once every counted slot is filled: records the board
// appends meanwhile would not be shown anyway.
void load_log() {
  show_loading_notice();

  if (log_is_stream) {
    read_stream(follow_stream);
    loaded_end = -1;  // a stream has no offset to go on from
    if (!stream_ended) {
      // Its follower reads on from here.
      kit::clear_window(CLEARED_ATTR);
      return;
    }
  } else {
    loaded_end = read_newest_records(log_fd, num_lines);
    if (loaded_end == -1) {
      // The run goes on with an empty table; the message stays on screen.
      kit::window_puts_centred("Seek error while loading buffer!!");
      return;
    }
  }

  sys::file_close(log_fd);
  kit::clear_window(CLEARED_ATTR);
}

std::int64_t read_newest_records(int fd, std::int32_t count, bool* read_failed) {
  // A count outside the table would overrun it; the start-up never sets one.
  const int lines = std::clamp<std::int32_t>(count, 0, line_capacity);

  const std::int64_t start = seek_to_newest_records(fd, lines);
  if (start == -1) return -1;

  // The newest records come straight into the table, one record in each
  // slot, and the rules act on each slot's own 64 bytes, so a damaged
  // record never moves or blanks another.
  int read_at_once = 0;
  while (read_at_once < lines) {
    const int wanted = std::min(lines - read_at_once, RECORDS_AT_ONCE);
    const int got = sys::file_read_records(fd, line_table[read_at_once], wanted, RECORD_SIZE);
    for (int slot = read_at_once; slot < read_at_once + got; ++slot) make_line_in_place(line_table[slot]);
    read_at_once += got;
    if (got < wanted) break;
  }
  // A slot that the reads did not fill may hold a part of a record.
  if (read_at_once < lines)
    std::memset(line_table[read_at_once], 0, static_cast<std::size_t>(lines - read_at_once) * RECORD_SIZE);
  std::int64_t end = start + std::int64_t{read_at_once} * RECORD_SIZE;

  // What those reads did not bring (one failed or stopped short), record by
  // record: a failure then meets the critical-error prompt on its own
  // record, and a record cut short by the end of the file is read as far
  // as it goes.
  char record[RECORD_SIZE];
  for (int slot = read_at_once; slot < lines; ++slot) {
    const sys::TextRead read = sys::file_read_text(fd, record, RECORD_SIZE);
    if (read.taken < 0 && read_failed != nullptr) *read_failed = true;
    if (read.taken <= 0) break;  // the end of the file, or a read that failed
    end_line(record, read.delivered);
    std::strcpy(line_table[slot], record);
    end += read.taken;
  }
  return end;
}
