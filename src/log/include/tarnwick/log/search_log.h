// Finding the lines of the filter (log/filter.h) anywhere in the open
// caller log, in place of loading its newest records.
#pragma once

#include <cstdint>

// How the last search ended: it read what it had to, or a read of the log
// failed (the critical-error prompt has been answered) and it stopped there.
enum class SearchEnd { done, read_failed };
extern SearchEnd search_end;

// Reads `fd` from its end backwards a chunk at a time until MAX_LINES lines
// are taken or its start is reached, each record under the rules of the
// load, and puts the lines the filter takes into the line table, oldest in
// slot 0. Sets num_lines to their number, search_end, and
// newest_call_matches for the lines appended later. On a large log it
// tells `progress` (if given) the share read so far, in whole per cent.
// The offset behind the last whole record searched, where the lines
// appended later begin; -1 when a read failed.
std::int64_t search_records(int fd, void (*progress)(int percent));

// Where the records that search_log searched end (see search_records).
extern std::int64_t searched_end;

// In place of load_log: shows the loading notice, searches `log_fd` with the
// notice showing the share read, closes the log and clears the log window.
void search_log();
