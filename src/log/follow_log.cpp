// Following the log. The board appends whole 64-byte records, now and then
// one in two writes; every night it may empty the log or rename a new one
// over it, and a sysop may delete it. A look at the log, on each wake-up
// of the watch:
// - the path names no file: the table stays as it is, and the watch waits
//   for one to come back;
// - the path names another file than the one read (renamed over, deleted
//   and made again), or the file is shorter than what was read (emptied),
//   or the last record read is no longer where it was (emptied and written
//   again before this look): the log is read afresh, its newest records,
//   as at start-up;
// - the file is longer: the whole records behind what was read join the
//   table, a record still being written waits for its end. Bytes in front
//   of records that end the file in CR LF (a Ctrl-Z a copy left behind the
//   last record) are passed over, as the loader does, so the records line
//   up with the file's end.
// The follower keeps a handle of its own on the file it read, so that a new
// file at the path is never taken for the old one.
#include "tarnwick/log/follow_log.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tarnwick/log/filter.h"
#include "tarnwick/log/read_stream.h"
#include "tarnwick/log/record_line.h"
#include "tarnwick/log/search_log.h"
#include "tarnwick/sys/file.h"

namespace {

// Records read from the log at once.
constexpr int RECORDS_AT_ONCE = 64;

LineFilter line_filter = nullptr;

struct Follower {
  std::string path;
  int stream_fd = -1;  // a stream followed, or -1
  sys::FileWatch watch;
  bool following = false;
  int fd = -1;
  sys::FileState file;             // the file read, as it was opened
  std::int64_t end = 0;            // behind the last whole record read
  char last_record[RECORD_SIZE];   // the bytes of that record, as in the file
  bool have_last_record = false;
  // A look given up at the prompt: not tried again until the path names
  // another file, or this one changes its length.
  bool given_up = false;
  sys::FileState given_up_at;
};

Follower follower;

void close_log() {
  if (follower.fd >= 0) sys::file_close(follower.fd);
  follower.fd = -1;
}

// Remembers the record in front of `end` as the file holds it; false when
// it cannot be read.
bool remember_last_record() {
  follower.have_last_record = false;
  if (follower.end < RECORD_SIZE) return true;
  const int got = sys::file_read_at(follower.fd, follower.end - RECORD_SIZE, follower.last_record, RECORD_SIZE);
  if (got == -1) return false;
  follower.have_last_record = got == RECORD_SIZE;
  return true;
}

// Whether the record in front of `end` is still the one read.
bool last_record_unchanged() {
  if (!follower.have_last_record) return true;
  char now[RECORD_SIZE];
  const int got = sys::file_read_at(follower.fd, follower.end - RECORD_SIZE, now, RECORD_SIZE);
  return got != RECORD_SIZE || std::memcmp(now, follower.last_record, RECORD_SIZE) == 0;
}

// Gives this look up after the prompt's Ignore or Cancel.
LogChanges give_up(const sys::FileState& at_path) {
  follower.given_up = true;
  follower.given_up_at = at_path;
  return {};
}

bool given_up_on(const sys::FileState& at_path) {
  return follower.given_up && at_path.same_file(follower.given_up_at) && at_path.size == follower.given_up_at.size;
}

// Joins the `whole` records at `records` to the table, each under the rules
// of a record read at load and the filter; how many joined.
int append_records(char (*records)[RECORD_SIZE], int whole) {
  int kept = 0;
  for (int i = 0; i < whole; ++i) {
    make_line_in_place(records[i]);
    if (!keep_line(records[i])) continue;
    if (kept != i) std::memcpy(records[kept], records[i], RECORD_SIZE);
    ++kept;
  }
  append_lines(records, kept);
  return kept;
}

// Reads the file at the path afresh into the table. Until it is open and
// measured the table stays as it is: the file is gone again, or this look
// was given up at the prompt.
LogChanges read_afresh(const sys::FileState& at_path) {
  close_log();
  const int fd = sys::file_open_shared(follower.path.c_str());
  if (fd == -1) return give_up(at_path);
  const std::int64_t length = sys::file_length(fd);
  if (length == -1) {
    sys::file_close(fd);
    return give_up(at_path);
  }
  follower.fd = fd;
  follower.file = sys::handle_state(fd);
  num_lines = 0;
  LogChanges changes;
  changes.reloaded = true;
  if (filter_on()) {
    // A filtered view takes the lines of the new log that the filter
    // finds, searched for as at start-up; it sets num_lines itself.
    const std::int64_t searched_to = search_records(fd, nullptr);
    if (searched_to == -1) {
      give_up(at_path);  // what was found before the failed read stays
      return changes;
    }
    follower.end = first_byte_after_records(fd, searched_to);
    remember_last_record();
    return changes;
  }
  const std::int32_t lines = static_cast<std::int32_t>(std::min<std::int64_t>(length / RECORD_SIZE, line_capacity));
  reserve_line_slots(lines);
  const std::int64_t read_to = read_newest_records(fd, lines);
  // After a failed seek the table stays empty, as at start-up, and the log
  // is read afresh once it changes.
  if (read_to == -1) {
    give_up(at_path);
    return changes;
  }
  num_lines = lines;
  follower.end = first_byte_after_records(fd, read_to);
  remember_last_record();
  return changes;
}

// Reads the whole records from `end` to `size` into the table.
LogChanges read_appended(const sys::FileState& at_path) {
  const std::int64_t size = at_path.size;
  std::int64_t available = size - follower.end;
  if (available % RECORD_SIZE != 0) {
    char tail[2] = {};
    if (sys::file_read_at(follower.fd, size - 2, tail, 2) == -1) return give_up(at_path);
    if (tail[0] == '\r' && tail[1] == '\n') {
      follower.end += available % RECORD_SIZE;
      available -= available % RECORD_SIZE;
    }
  }
  const int lines_before = num_lines;
  int appended = 0;
  char records[RECORDS_AT_ONCE][RECORD_SIZE];
  while (available >= RECORD_SIZE) {
    const int count = static_cast<int>(std::min<std::int64_t>(available / RECORD_SIZE, RECORDS_AT_ONCE));
    const int got = sys::file_read_at(follower.fd, follower.end, records[0], count * RECORD_SIZE);
    if (got == -1) {
      give_up(at_path);  // what came before stays in the table
      break;
    }
    const int whole = got / RECORD_SIZE;
    if (whole == 0) break;  // shorter than it said: looked at again on the next change
    std::memcpy(follower.last_record, records[whole - 1], RECORD_SIZE);
    follower.have_last_record = true;
    follower.end += std::int64_t{whole} * RECORD_SIZE;
    available -= std::int64_t{whole} * RECORD_SIZE;
    appended += append_records(records, whole);
  }
  // Of a burst longer than the table, only its newest lines are in it.
  LogChanges changes;
  changes.appended = std::min(appended, num_lines);
  changes.dropped = lines_before - (num_lines - changes.appended);
  return changes;
}

}  // namespace

int append_lines(const char (*lines)[RECORD_SIZE], int count) {
  if (count <= 0) return 0;
  // A table of -n that is not full yet grows to take the lines.
  reserve_line_slots(static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{num_lines} + count, line_capacity)));
  if (count >= line_capacity) {
    const int dropped = num_lines;
    std::memcpy(line_table[0], lines[count - line_capacity], static_cast<std::size_t>(line_capacity) * RECORD_SIZE);
    num_lines = line_capacity;
    return dropped;
  }
  const int dropped = std::max(0, num_lines + count - line_capacity);
  if (dropped > 0) {
    std::memmove(line_table[0], line_table[dropped], static_cast<std::size_t>(num_lines - dropped) * RECORD_SIZE);
    num_lines -= dropped;
  }
  std::memcpy(line_table[num_lines], lines[0], static_cast<std::size_t>(count) * RECORD_SIZE);
  num_lines += count;
  return dropped;
}

namespace {

// A look at a followed stream: what it has brought, its records counted on
// from the part that the last look left.
LogChanges read_stream_on() {
  char records[RECORDS_AT_ONCE + 1][RECORD_SIZE];
  // The records as one stretch of bytes: the part left last time, then what
  // the read brings, across records.
  char* const bytes = reinterpret_cast<char*>(records);
  std::memcpy(bytes, stream_part, static_cast<std::size_t>(stream_part_size));
  const int got = sys::file_read_stream(follower.stream_fd, bytes + stream_part_size, RECORDS_AT_ONCE * RECORD_SIZE);
  const int lines_before = num_lines;
  int appended = 0;
  if (got <= 0) {
    // The end (or a read that failed): a part that ends in CR LF is the
    // stream's last line, cut short, as at load.
    if (make_last_line(bytes, stream_part_size) && keep_line(bytes)) {
      append_lines(records, 1);
      appended = 1;
    }
    stream_part_size = 0;
    stream_ended = true;
    sys::file_close(follower.stream_fd);
    follower.stream_fd = -1;
    follower.following = false;
  } else {
    const int total = stream_part_size + got;
    const int whole = total / RECORD_SIZE;
    stream_part_size = total % RECORD_SIZE;
    appended = append_records(records, whole);
    std::memcpy(stream_part, records[whole], static_cast<std::size_t>(stream_part_size));
  }
  LogChanges changes;
  changes.appended = std::min(appended, num_lines);
  changes.dropped = lines_before - (num_lines - changes.appended);
  return changes;
}

}  // namespace

void start_following_stream(int fd) {
  close_log();
  follower.stream_fd = fd;
  follower.following = true;
}

bool keep_line(const char* line) { return line_filter == nullptr || line_filter(line); }

void set_line_filter(LineFilter filter) { line_filter = filter; }

bool start_following(const char* path, const sys::FileState& loaded) {
  close_log();
  follower.following = false;
  follower.have_last_record = follower.given_up = false;
  follower.path = path;
  if (!follower.watch.start(path)) return false;
  follower.following = true;
  follower.fd = sys::file_open_shared(path);
  follower.file = follower.fd >= 0 ? sys::handle_state(follower.fd) : sys::FileState{};
  if (follower.fd >= 0 && follower.file.same_file(loaded) && loaded_end >= 0) {
    follower.end = first_byte_after_records(follower.fd, loaded_end);
    remember_last_record();
  } else {
    // Replaced (or gone) since start-up: the first look reads it afresh.
    close_log();
    follower.file = loaded;
    follower.end = 0;
  }
  return true;
}

void stop_following() {
  close_log();
  if (follower.stream_fd >= 0) sys::file_close(follower.stream_fd);
  follower.stream_fd = -1;
  follower.watch.stop();
  follower.following = false;
}

std::span<const int> follow_descriptors() {
  if (!follower.following) return {};
  if (follower.stream_fd >= 0) return {&follower.stream_fd, 1};
  return follower.watch.descriptors();
}

LogChanges take_log_changes() {
  if (follower.following && follower.stream_fd >= 0) return read_stream_on();
  if (!follower.following || !follower.watch.take()) return {};
  // The path's own state, which needs no read of the file: a share that
  // has gone away looks like a deleted log, and the view waits for it.
  const sys::FileState at_path = sys::path_state(follower.path.c_str());
  if (!at_path.exists || given_up_on(at_path)) return {};
  follower.given_up = false;
  if (follower.fd < 0 || !at_path.same_file(follower.file)) return read_afresh(at_path);
  if (at_path.size == follower.end) return {};
  if (at_path.size < follower.end || !last_record_unchanged()) return read_afresh(at_path);
  return read_appended(at_path);
}
