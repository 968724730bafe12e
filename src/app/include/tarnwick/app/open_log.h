// Opening the log that the command line names, and sizing the line table
// for it: for the view and for --print alike.
#pragma once

#include <cstdint>

enum class LogOpening {
  opened,          // log_fd and log_is_stream are set
  input_terminal,  // "-", and standard input is a terminal: nothing to read
  failed,          // errno says why
};

// Opens `path` for the loaders; "-" is standard input. A pipe or a FIFO is
// a stream, read to its end; any other file is read from its end.
LogOpening open_named_log(const char* path);

// The line table for -n's `lines` (0 when not given, ALL_LINES): as many
// lines as are to be kept, and of a file of `length` bytes slots for as many
// as it has whole records (a stream's ring grows as it is read).
void size_line_table(std::int64_t lines, std::int64_t length);

// The message of LogOpening::input_terminal.
extern const char* const INPUT_IS_TERMINAL;
