// Reading a stream (a pipe, a FIFO) for the lines of the filter
// (log/filter.h): read forward, where a log file is searched from its end.
#pragma once

// As read_stream, with a filter in force: each record of the stream, by the
// per-record rules, is a line that the table keeps only if the filter takes
// it, and the table keeps the newest line_capacity lines taken, oldest in
// slot 0. With --calls the lines of the call being read are held until the
// call matches (they are kept) or ends (they are dropped), so the table
// holds the lines that searching the same records from their end finds; a
// call longer than line_capacity is held by its newest lines. Leaves
// newest_call_matches for the lines a follower appends. False when a read
// failed: the lines taken before it are kept.
bool read_filtered_stream(bool until_quiet);
