#include "tarnwick/log/read_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tarnwick/log/filter.h"
#include "tarnwick/log/filter_stream.h"
#include "tarnwick/log/record_line.h"
#include "tarnwick/sys/file.h"

namespace {

// The fewest slots of a ring, 1 MiB, and those of one that has yet to grow
// to its size: reads of a pipe are then as large as it brings, and a ring of
// many lines (-n all) doubles from here as the stream goes on.
constexpr std::int64_t FIRST_SLOTS = 16384;
// The most bytes asked of one read: what a pipe holds. Larger reads of a
// pipe only make its writer wait longer for it.
constexpr std::int64_t MOST_AT_ONCE = 65536;

}  // namespace

bool stream_ended = false;
char stream_part[RECORD_SIZE];
int stream_part_size = 0;
bool follow_stream = false;

bool read_stream(bool until_quiet) {
  if (filter_on()) return read_filtered_stream(until_quiet);
  // A slot more than the lines kept at least: the part of a record that the
  // read is in never overwrites the oldest line kept.
  const std::int64_t ring_slots = std::max(std::int64_t{line_capacity} + 1, FIRST_SLOTS);
  std::int64_t slots = FIRST_SLOTS;
  reserve_line_slots(static_cast<std::int32_t>(slots));
  sys::file_wait_for_stream(log_fd);

  // The stream's bytes go straight into the ring: byte k of the stream is
  // byte k of the ring's bytes, modulo their number, so record n is in slot
  // n modulo the slots once the ring has its size (and in slot n before).
  char* ring = reinterpret_cast<char*>(line_table);
  bool read_all = true;
  bool quiet = false;
  std::int64_t total = 0;
  for (;;) {
    if (slots < ring_slots && total == slots * RECORD_SIZE) {
      slots = std::min(ring_slots, slots * 2);
      reserve_line_slots(static_cast<std::int32_t>(slots));
      ring = reinterpret_cast<char*>(line_table);
    }
    const std::int64_t ring_bytes = slots * RECORD_SIZE;
    const std::int64_t at = total % ring_bytes;
    const auto wanted = static_cast<int>(std::min(ring_bytes - at, MOST_AT_ONCE));
    const int got = sys::file_read_stream(log_fd, ring + at, wanted);
    if (got < 0) read_all = false;
    if (got <= 0) break;
    total += got;
    if (until_quiet && !sys::file_stream_ready(log_fd)) {
      quiet = true;
      break;
    }
  }
  stream_ended = !quiet;

  const std::int64_t whole = total / RECORD_SIZE;
  const std::int64_t part = total % RECORD_SIZE;
  char* const tail = line_table[whole % slots];
  stream_part_size = quiet ? static_cast<int>(part) : 0;
  std::memcpy(stream_part, tail, static_cast<std::size_t>(stream_part_size));
  const bool tail_is_line = !quiet && make_last_line(tail, static_cast<int>(part));
  const std::int64_t records = whole + (tail_is_line ? 1 : 0);
  const std::int64_t lines = std::min<std::int64_t>(records, line_capacity);
  const std::int64_t first = records - lines;

  for (std::int64_t record = first; record < whole; ++record) make_line_in_place(line_table[record % slots]);
  // The oldest line kept to slot 0; the ring keeps its order round from it.
  if (const std::int64_t oldest = first % slots; oldest != 0)
    std::rotate(ring, ring + oldest * RECORD_SIZE, ring + slots * RECORD_SIZE);
  num_lines = static_cast<std::int32_t>(lines);
  return read_all;
}
