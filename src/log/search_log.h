// Finding the lines of the filter (log/filter.h) anywhere in the open
// caller log, in place of loading its newest records.
#pragma once

// How the last search ended: it read what it had to, or a read of the log
// failed (the critical-error prompt has been answered) and it stopped there.
enum class SearchEnd { done, read_failed };
extern SearchEnd search_end;

// Shows the loading notice, reads `log_fd` from its end backwards a chunk at
// a time until MAX_LINES lines are taken or its start is reached, each
// record under the rules of the load, and puts the lines the filter takes
// into the line table, oldest in slot 0. Sets num_lines to their number and
// newest_call_matches for the lines appended later, closes the log and
// clears the log window. The notice shows the share read on a large log.
void search_log();
