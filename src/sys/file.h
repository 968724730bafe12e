// File services for the caller log: a read-only open that never creates or
// locks, its length, seeks, reads of one record under the PC text-mode
// rules, and close. Handles are small non-negative integers; -1 reports a
// failure.
#pragma once

#include <cstdint>

namespace sys {

// Opens an existing regular file for reading, shared with its writers.
int file_open_shared(const char* path);
// Bytes from the start to the end of the file, or -1; the position stays.
std::int64_t file_length(int fd);
// Moves to `offset` bytes from the end (offset <= 0); the new position, or -1.
std::int64_t file_seek_end(int fd, std::int64_t offset);
// Moves to `offset` bytes from the start; the new position, or -1 (also for
// an offset before the start).
std::int64_t file_seek_start(int fd, std::int64_t offset);

// One read of a record.
struct TextRead {
  // Bytes taken from the file: `count`, fewer only at its end, 0 past it;
  // -1 when the read failed.
  int taken;
  // Bytes of data left at the start of the buffer by the text-mode rules.
  int delivered;
};
// Reads the next `count` bytes of the file into `buffer` and applies the
// text-mode rules inside those bytes only: a CR is dropped and the bytes
// behind it move up, and a Ctrl-Z ends this read's data. Whatever the bytes
// hold, the next read starts right behind them.
TextRead file_read_text(int fd, char* buffer, int count);
// Reads up to `count` bytes at `offset` from the start, as they are, and
// leaves the position where it was; the bytes read, or -1.
int file_read_at(int fd, std::int64_t offset, char* buffer, int count);

// Closes a handle. Until then it is on the services' list of open files,
// which reset_services closes for a fresh in-process run.
int file_close(int fd);

}  // namespace sys
