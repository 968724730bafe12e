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
// Makes room for `slots` slots at least (line_capacity, which -n sets, is
// unchanged), the lines in the table kept in their slots. Memory for a slot
// is taken only as a line comes into it; none left ends the run with the
// kit's refusal.
void reserve_line_slots(std::int32_t slots);
// The slots the table has now: MAX_LINES, or those made for it since.
std::int32_t line_slots();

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

// The loading notice in the log window, on the screen at once.
void show_loading_notice();
// Under its words, in place of its last blank row: the share of the log
// read so far, in whole per cent.
void show_loading_progress(int percent);
// Where in the file the records that load_log read end: where a follower
// of the log goes on reading; -1 after the seek failed, or for a stream.
extern std::int64_t loaded_end;

// Reads the newest `count` (0 to line_capacity) whole records of `fd` into
// the table, each by the rules above, and leaves the handle open; the
// offset where they end, or -1 when the seek to them failed. A read that
// failed leaves the lines before it, and sets `read_failed` when given.
// load_log's reading, also used to read a log afresh.
std::int64_t read_newest_records(int fd, std::int32_t count, bool* read_failed = nullptr);
// Makes the line of a 64-byte record in place, by the rules of a record read
// at load: the first 62 bytes under the text-mode rules, up to a NUL; the
// bytes behind the line are zeros.
void make_line_in_place(char* record);
// The offset behind the last whole record of `fd`'s `length` bytes: a
// log that is no whole number of records long and does not end in CR LF
// ends in a record still being written, which is left for later.
std::int64_t first_byte_after_records(int fd, std::int64_t length);

// Tells the system that the records load_log will read, those at the end of
// the `length` bytes of `log_fd`, are wanted soon: a slow share can fetch
// them while the frame opens. Needs `num_lines`.
void advise_log_tail(std::int64_t length);
