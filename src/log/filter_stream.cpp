#include "tarnwick/log/filter_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tarnwick/log/filter.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/log/read_stream.h"
#include "tarnwick/log/record_line.h"
#include "tarnwick/sys/file.h"

namespace {

// The most bytes asked of one read: what a pipe holds.
constexpr int MOST_AT_ONCE = 65536;
// One read, behind the part of a record that the read before left.
alignas(64) char bytes[RECORD_SIZE + MOST_AT_ONCE];

// The lines taken, in the line table as a ring of the newest line_capacity:
// line n in slot n modulo the slots. The ring starts at the table's slots
// and doubles up to line_capacity as lines come (-n all).
struct TakenLines {
  std::int64_t taken = 0;
  std::int32_t slots = std::min(line_capacity, line_slots());

  void put(const char* line) {
    if (taken == slots && slots < line_capacity) {
      // Not yet round: the lines keep their slots.
      slots = static_cast<std::int32_t>(std::min<std::int64_t>(line_capacity, std::int64_t{slots} * 2));
      reserve_line_slots(slots);
    }
    std::memcpy(line_table[taken % slots], line, RECORD_SIZE);
    ++taken;
  }
  // The oldest line kept to slot 0, and their number to num_lines.
  void settle() {
    if (taken > slots) {
      char* const ring = line_table[0];
      const std::int64_t oldest = taken % slots;
      std::rotate(ring, ring + oldest * RECORD_SIZE, ring + std::int64_t{slots} * RECORD_SIZE);
    }
    num_lines = static_cast<std::int32_t>(std::min<std::int64_t>(taken, slots));
  }
};

// With --calls: the lines of the call being read that the filter has not
// taken yet, its newest line_capacity in a ring that grows as they come.
struct HeldLines {
  static constexpr std::int64_t FIRST_SLOTS = 64;
  std::vector<char> ring;
  std::int64_t first = 0;  // the oldest line held, counted from the call's start
  std::int64_t end = 0;    // behind the newest

  std::int64_t slots() const { return static_cast<std::int64_t>(ring.size()) / RECORD_SIZE; }
  char* at(std::int64_t n) { return &ring[static_cast<std::size_t>(n % slots() * RECORD_SIZE)]; }
  void hold(const char* line) {
    if (end - first == slots()) {
      if (slots() < line_capacity) {
        grow();
      } else {
        ++first;  // the oldest goes: the lines taken after it leave it no room
      }
    }
    std::memcpy(at(end++), line, RECORD_SIZE);
  }
  // Twice the slots, up to line_capacity, the lines held in order from slot 0.
  void grow() {
    const std::int64_t larger_slots = std::min<std::int64_t>(line_capacity, std::max(slots() * 2, FIRST_SLOTS));
    std::vector<char> larger(static_cast<std::size_t>(larger_slots * RECORD_SIZE));
    for (std::int64_t n = first; n < end; ++n)
      std::memcpy(&larger[static_cast<std::size_t>((n - first) * RECORD_SIZE)], at(n), RECORD_SIZE);
    ring.swap(larger);
    end -= first;
    first = 0;
  }
  void keep_in(TakenLines& taken) {
    for (std::int64_t n = first; n < end; ++n) taken.put(at(n));
    drop();
  }
  void drop() { first = end = 0; }
};

// One line of the stream, in its order.
void take_line(const char* line, TakenLines& taken, HeldLines& held) {
  if (filter_keeps_line(line)) {
    // The call has matched: its lines before this one come with it.
    held.keep_in(taken);
    taken.put(line);
  } else if (match_calls) {
    // A separator row the filter leaves opens a call, the older one not
    // matching: it is shown only if the new call matches.
    if (is_separator(line)) held.drop();
    held.hold(line);
  }
}

}  // namespace

bool read_filtered_stream(bool until_quiet) {
  newest_call_matches = false;
  TakenLines taken;
  HeldLines held;
  sys::file_wait_for_stream(log_fd);

  bool read_all = true;
  bool quiet = false;
  int part = 0;  // bytes of a record at the start of `bytes`
  for (;;) {
    const int got = sys::file_read_stream(log_fd, bytes + part, MOST_AT_ONCE);
    if (got < 0) read_all = false;
    if (got <= 0) break;
    const int total = part + got;
    const int whole = total / RECORD_SIZE;
    for (int record = 0; record < whole; ++record) {
      char* const line = bytes + static_cast<std::ptrdiff_t>(record) * RECORD_SIZE;
      make_line(line);
      take_line(line, taken, held);
    }
    part = total % RECORD_SIZE;
    std::memmove(bytes, bytes + static_cast<std::ptrdiff_t>(whole) * RECORD_SIZE, static_cast<std::size_t>(part));
    if (until_quiet && !sys::file_stream_ready(log_fd)) {
      quiet = true;
      break;
    }
  }
  stream_ended = !quiet;
  stream_part_size = quiet ? part : 0;
  std::memcpy(stream_part, bytes, static_cast<std::size_t>(stream_part_size));
  if (!quiet && make_last_line(bytes, part)) take_line(bytes, taken, held);
  // A call still open that has not matched shows none of its lines; one
  // that matched is in the table already.
  taken.settle();
  return read_all;
}
