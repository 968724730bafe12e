// Loading the newest records of the open caller log into the line table.
#pragma once

#include <cstdint>

// The line table: the newest records of the caller log, oldest in slot 0.
constexpr int RECORD_SIZE = 64;  // 62 text bytes, CR, LF
constexpr int LINE_TEXT_LEN = 62;
// The lines kept when -n does not say otherwise.
constexpr int MAX_LINES = 700;
// Each slot holds a NUL-terminated line of at most LINE_TEXT_LEN characters.
// Slots 0 to line_capacity - 1 exist: a table of MAX_LINES slots of static
// storage until a larger one is made, which then takes its place.
extern char (*line_table)[RECORD_SIZE];
// The most lines the table keeps: MAX_LINES, or the count of -n.
extern std::int32_t line_capacity;
// Every slot an empty line again, the table of MAX_LINES (the table as at
// program start).
void clear_line_table();
// Makes the table keep `capacity` lines (at least 1), the lines it holds
// kept in their slots as far as they fit. Memory for a slot is taken only
// as a line comes into it; none left ends the run with the kit's refusal.
void resize_line_table(std::int32_t capacity);
// Makes room for `slots` slots at least, line_capacity unchanged: for a
// loader that needs a slot more than it keeps.
void reserve_line_slots(std::int32_t slots);

// The open caller log, and the number of newest whole records to load from
// it (0 to line_capacity): start-up sets both before load_log().
extern int log_fd;
extern std::int32_t num_lines;
// Whether log_fd is a stream (a pipe, a FIFO): read to its end, not sought.
extern bool log_is_stream;

// Shows the loading notice, reads the newest `num_lines` records of `log_fd`
// (of a stream: the newest line_capacity) into the line table, closes the
// log and clears the log window.
void load_log();

enum class LoadResult { loaded, seek_failed, read_failed };
// What load_log reads, without the notice and the close: the newest
// `num_lines` records of `log_fd` into the line table. A read that failed
// leaves the lines before it.
LoadResult read_newest_records();

// The line of a record whose rules left `delivered` bytes of data at its
// start: the first 62 bytes, up to a NUL among them.
void end_line(char* record, int delivered);
// Makes the line of the record that came into `slot` itself, under the
// per-record rules; the bytes behind it are zeros.
void make_line_in_place(int slot);

// Tells the system that the records load_log will read, those at the end of
// the `length` bytes of `log_fd`, are wanted soon: a slow share can fetch
// them while the frame opens. Needs `num_lines`.
void advise_log_tail(std::int64_t length);
