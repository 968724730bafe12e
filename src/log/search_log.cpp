#include "tarnwick/log/search_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tarnwick/kit/display.h"
#include "tarnwick/kit/window.h"
#include "tarnwick/log/filter.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/log/record_line.h"
#include "tarnwick/sys/file.h"

SearchEnd search_end = SearchEnd::done;
std::int64_t searched_end = 0;

namespace {

constexpr int CLEARED_ATTR = 0x0F;  // white on black, as the load leaves it

// The log is read this much at a time, whatever its size: 256 KiB.
constexpr int CHUNK_RECORDS = 4096;
constexpr int CHUNK_BYTES = CHUNK_RECORDS * RECORD_SIZE;
// A record's line is matched where it lies; the matcher reads up to a
// record's length past the last record.
alignas(64) char chunk[CHUNK_BYTES + RECORD_SIZE];

// From this size on the notice shows how much of the log has been read.
constexpr std::int64_t PROGRESS_FROM = std::int64_t{64} << 20;

// The lines found so far, newest first, from the table's last slot down;
// with --calls, the lines of the call being read follow them down, until
// the call is known to match (they are kept) or not (they are dropped).
struct Found {
  // The lines that fit: those kept (-n, 700 without it), no more than the
  // table's slots.
  int capacity = 0;
  int taken = 0;
  int pending = 0;
  bool pending_matches = false;
  bool separator_seen = false;

  bool full() const { return taken == capacity; }
  // Puts a line below the others, if there is room: the lines of a call
  // beyond the room are older than any that could still be taken.
  void hold(const char* line) {
    if (taken + pending == capacity) return;
    std::memcpy(line_table[capacity - 1 - taken - pending], line, RECORD_SIZE);
    ++pending;
  }
  void keep_held() {
    taken += pending;
    pending = 0;
  }
};

// Whether the record's line holds a text. A plain record is matched where
// it lies; any other has its line made in `line` first.
bool record_matches(const char* record, bool plain, const char* line) {
  if (!plain) return line_matches(line);
  for (const MatchText& text : match_texts)
    if (plain_record_holds(record, text)) return true;
  return false;
}

// -e alone: each line that matches.
void take_line(Found& found, const char* record) {
  char line[RECORD_SIZE];
  const bool plain = plain_line(record);
  if (!plain) {
    std::memcpy(line, record, RECORD_SIZE);
    make_line(line);
  }
  if (!record_matches(record, plain, line)) return;
  if (plain) {
    std::memcpy(line, record, RECORD_SIZE);
    make_line(line);
  }
  found.hold(line);
  found.keep_held();
}

// --calls: the lines of each call that matches. A call runs from a
// separator row to the next; both rows are shown with it, a row between two
// calls that match once.
void take_call_line(Found& found, const char* record) {
  char line[RECORD_SIZE];
  std::memcpy(line, record, RECORD_SIZE);
  make_line(line);
  if (is_separator(line)) {
    if (!found.separator_seen) newest_call_matches = found.pending_matches;
    found.separator_seen = true;
    if (found.pending_matches) {
      // The row that opens the call is kept with it, and is at once the
      // row that ends the older call.
      found.keep_held();
      found.hold(line);
      found.keep_held();
    } else {
      found.pending = 0;
      found.hold(line);  // the row that ends the older call, should it match
    }
    found.pending_matches = false;
    return;
  }
  found.hold(line);
  if (!found.pending_matches) found.pending_matches = record_matches(record, plain_line(record), line);
  // A call that fills the table matches: nothing older has room.
  if (found.pending_matches && found.taken + found.pending == found.capacity) found.keep_held();
}

// Moves the lines found to the table's first slots, oldest in slot 0, and
// empties the rest.
void settle_table(const Found& found) {
  std::memmove(line_table[0], line_table[found.capacity - found.taken],
               static_cast<std::size_t>(found.taken) * RECORD_SIZE);
  std::memset(line_table[found.taken], 0, static_cast<std::size_t>(found.capacity - found.taken) * RECORD_SIZE);
  num_lines = found.taken;
}

}  // namespace

std::int64_t search_records(int fd, void (*progress)(int percent)) {
  search_end = SearchEnd::done;
  newest_call_matches = false;

  Found found;
  found.capacity = std::min(line_capacity, line_slots());
  const std::int64_t length = sys::file_length(fd);
  if (length == -1) search_end = SearchEnd::read_failed;
  // The records lie from `first` to `end`, as the load counts them.
  std::int64_t first = 0, end = 0;
  if (length > 0) {
    const bool from_start = records_from_start(fd, length);
    first = from_start ? 0 : length % RECORD_SIZE;
    end = from_start ? length / RECORD_SIZE * RECORD_SIZE : length;
  }

  const bool show_progress = progress != nullptr && end - first >= PROGRESS_FROM;
  int percent_shown = -1;
  bool at_start = end == first;
  std::int64_t at = end;
  while (at > first && !found.full()) {
    const int size = static_cast<int>(std::min<std::int64_t>(CHUNK_BYTES, at - first));
    at -= size;
    const int got = sys::file_read_at(fd, at, chunk, size);
    if (got != size) {
      // A log cut shorter meanwhile ends the search where it is.
      if (got == -1) search_end = SearchEnd::read_failed;
      break;
    }
    for (int record = size / RECORD_SIZE - 1; record >= 0 && !found.full(); --record) {
      const char* bytes = chunk + static_cast<std::ptrdiff_t>(record) * RECORD_SIZE;
      match_calls ? take_call_line(found, bytes) : take_line(found, bytes);
    }
    at_start = at == first;
    if (show_progress) {
      const int percent = static_cast<int>((end - at) * 100 / (end - first));
      if (percent != percent_shown) progress(percent_shown = percent);
    }
  }

  if (match_calls) {
    // At the start of the log: the lines in front of its first separator
    // row are a call of their own.
    if (at_start && found.pending_matches) found.keep_held();
    if (!found.separator_seen) newest_call_matches = found.pending_matches || found.taken > 0;
  }
  settle_table(found);
  return search_end == SearchEnd::read_failed ? -1 : end;
}

void search_log() {
  show_loading_notice();
  searched_end = search_records(log_fd, show_loading_progress);
  sys::file_close(log_fd);
  kit::clear_window(CLEARED_ATTR);
}
