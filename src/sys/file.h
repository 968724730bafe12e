// File services for the caller log: a read-only open that never creates or
// locks, its length, a seek from the end, reads under the PC text-mode rules,
// and close. Handles are small non-negative integers; -1 reports a failure.
#pragma once

#include <cstdint>

namespace sys {

// Opens an existing regular file for reading, shared with its writers.
int file_open_shared(const char* path);
// Bytes from the start to the end of the file, or -1; the position stays.
std::int64_t file_length(int fd);
// Moves to `offset` bytes from the end (offset <= 0); the new position, or -1.
std::int64_t file_seek_end(int fd, std::int64_t offset);
// Reads up to `count` bytes into `buffer` under the text-mode rules: a CR is
// dropped (a CR as the last byte obtained is replaced by one more byte of the
// file), and a Ctrl-Z ends the data for good, the position set back to it.
// Returns the bytes delivered, 0 at the end of the data, -1 on a failure.
int file_read_text(int fd, char* buffer, int count);
int file_close(int fd);

}  // namespace sys
