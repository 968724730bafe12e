// File services for the caller log: a read-only open that never creates or
// locks, its length, seeks, a read of many records at once, reads of one
// record under the PC text-mode rules, and close. Handles are small
// non-negative integers; -1 reports a failure.
#pragma once

#include <cstdint>

namespace sys {

// Opens an existing regular file for reading, shared with its writers.
int file_open_shared(const char* path);
// Whether a handle is a stream: a pipe, a FIFO or a socket, read from its
// start to its end and never sought.
bool file_is_stream(int fd);
// Waits until a stream has bytes to read or has ended. A FIFO opened before
// any writer reads as ended until one comes: this waits for one that has
// written, or has come and gone.
void file_wait_for_stream(int fd);
// Whether a read of a stream would not wait: it has bytes, or has ended.
bool file_stream_ready(int fd);
// Reads up to `count` bytes of a stream into `buffer`, waiting for them:
// the bytes read, 0 at the stream's end, -1 when the read failed. An I/O
// error meets the critical-error prompt; Ignore counts as Cancel, since
// nothing of a stream can be skipped.
int file_read_stream(int fd, char* buffer, int count);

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
// Applies the text-mode rules to the `got` bytes of one record, in place:
// a CR is dropped and the bytes behind it move up, and a Ctrl-Z ends the
// data. The bytes of data left at the start.
int text_mode(char* record, int got);

// Reads `records` records of `size` bytes from the position of a handle
// that can seek into `buffer` with one read, as they are; the number of
// whole records read. Fewer when the file ends or the read was cut short,
// 0 when it failed. The position is then behind the last whole record read
// for record reads to go on from, and a failure is left for the next of
// them to meet: this read never asks the critical-error prompt. A failed
// seek back over the part of a record it took is such a failure too: that
// next read goes back first.
int file_read_records(int fd, char* buffer, int records, int size);

// Tells the system that the bytes from `offset` to the end are read soon,
// so a slow medium can fetch them meanwhile. Only a hint: nothing fails.
void file_will_read(int fd, std::int64_t offset);

// Reads up to `count` bytes at `offset` from the start, as they are, and
// leaves the position where it was; the bytes read, or -1.
int file_read_at(int fd, std::int64_t offset, char* buffer, int count);

// Closes a handle. Until then it is on the services' list of open files,
// which reset_services (sys/testing.h) closes for a fresh in-process run.
int file_close(int fd);

}  // namespace sys
