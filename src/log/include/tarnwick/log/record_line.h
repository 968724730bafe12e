// The line of one record of the caller log, under the per-record rules that
// every reader of the log applies: the first 62 bytes, CR dropped, Ctrl-Z
// and NUL ending the data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tarnwick/log/load_log.h"
#include "tarnwick/sys/file.h"

// The line of a record whose rules left `delivered` bytes of data at its
// start: the first 62 bytes, up to a NUL among them.
inline void end_line(char* record, int delivered) { record[std::min(delivered, LINE_TEXT_LEN)] = '\0'; }

// Whether the first LINE_TEXT_LEN bytes of a record hold no byte below
// 0x1B, as in every well-formed record. The bytes the text-mode rules act
// on (CR, Ctrl-Z, NUL) are all below it, so the rules then leave those
// bytes where they are and the line is those bytes, whatever follows them.
// Looked at 16 bytes at a time; the last block overlaps the one before it.
// Only the least byte matters: the blocks are folded into their least
// bytes, and those are compared once.
inline bool plain_line(const char* record) {
  using Block = unsigned char __attribute__((vector_size(16)));
  static_assert('\r' < 0x1B && '\x1a' < 0x1B);
  static_assert(LINE_TEXT_LEN > 48 && LINE_TEXT_LEN <= 64);
  const auto block = [record](int start) {
    Block bytes;
    std::memcpy(&bytes, record + start, sizeof bytes);
    return bytes;
  };
  const auto least = [](Block a, Block b) { return a < b ? a : b; };
  const auto found = least(least(block(0), block(16)), least(block(32), block(LINE_TEXT_LEN - 16))) < 0x1B;
  std::uint64_t halves[2];
  static_assert(sizeof halves == sizeof found);
  std::memcpy(halves, &found, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

// Makes the line of the RECORD_SIZE bytes of a record in place; the bytes
// behind it are zeros, as in a slot that a line was copied into.
inline void make_line(char* record) {
  if (plain_line(record)) {
    std::memset(record + LINE_TEXT_LEN, 0, RECORD_SIZE - LINE_TEXT_LEN);
    return;
  }
  end_line(record, sys::text_mode(record, RECORD_SIZE));
  const std::size_t length = std::strlen(record);
  std::memset(record + length, 0, RECORD_SIZE - length);
}

// Whether the first `part` bytes of `record`, a record that the end of a
// stream cut short, are the stream's last line: they are when they end in
// CR LF. Its line is then made in place, the bytes behind it zeros.
inline bool make_last_line(char* record, int part) {
  if (part < 2 || record[part - 2] != '\r' || record[part - 1] != '\n') return false;
  // The rules act on its text; its CR LF ends it.
  end_line(record, sys::text_mode(record, part - 2));
  const std::size_t length = std::strlen(record);
  std::memset(record + length, 0, RECORD_SIZE - length);
  return true;
}

// Whether the log of `length` bytes ends in CR LF. A tail that cannot be
// read is taken to end a record, so the log is read from its end.
inline bool ends_in_line_end(int fd, std::int64_t length) {
  char last[2] = {};
  if (length < 2 || sys::file_read_at(fd, length - 2, last, 2) != 2) return true;
  return last[0] == '\r' && last[1] == '\n';
}

// Whether the records of a log of `length` bytes are counted from its
// start: a log that is no whole number of records long and does not end in
// CR LF ends in bytes that are no record (one the board is still writing,
// or a Ctrl-Z that a copy put behind the last record). Any other log is
// counted from its end, so one with a part of a record in front still
// lines up.
inline bool records_from_start(int fd, std::int64_t length) {
  return length > 0 && length % RECORD_SIZE != 0 && !ends_in_line_end(fd, length);
}
