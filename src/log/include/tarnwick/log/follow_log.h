// Following the caller log while the board writes it: the records appended
// since the last look join the line table, and a log that was emptied or
// replaced is read afresh. Needs no screen: a viewer and a printer of the
// log follow it the same way.
#pragma once

#include <cstdint>
#include <span>

#include "tarnwick/log/load_log.h"
#include "tarnwick/sys/watch.h"

// Appends `count` lines, oldest first (each a line in a 64-byte slot, as in
// the table), to the line table: the newest MAX_LINES are kept, the oldest
// dropped to make room. How many lines that were in the table were dropped.
int append_lines(const char (*lines)[RECORD_SIZE], int count);

// Whether a line read from the log joins the table: every line, unless a
// filter is set. Asked once for each appended line, in the log's order.
bool keep_line(const char* line);
using LineFilter = bool (*)(const char* line);
// The filter that keep_line asks from now on; null keeps every line.
void set_line_filter(LineFilter filter);

// What a look at the log brought.
struct LogChanges {
  int appended = 0;    // lines that joined the table, newest last (at most MAX_LINES)
  int dropped = 0;     // lines of the table before that were dropped to make room
  bool reloaded = false;  // the table holds the log as read afresh
};

// Starts following `path` once load_log has read it: `loaded` is the file
// as start-up opened it (sys::handle_state), so that one that was replaced
// meanwhile is read afresh at the first look. False when the system offers
// no way to watch it; the run then goes on as without following.
bool start_following(const char* path, const sys::FileState& loaded);
// Follows a stream (standard input, a FIFO) that read_stream read until
// quiet, from its open handle `fd`: each look reads what it has brought,
// and at its end the following stops (follow_descriptors is then empty).
void start_following_stream(int fd);
// Lets go of the log and its watch.
void stop_following();
// What the program's wait sleeps on beside the terminal: readable when the
// log may have changed. Empty when not following.
std::span<const int> follow_descriptors();
// After a wake-up for those descriptors: reads what has changed. The table
// holds it; nothing is drawn. A read that fails meets the critical-error
// prompt; Retry reads again, Ignore and Cancel give this look up (the log is
// looked at again once it has changed), Abort ends the run.
LogChanges take_log_changes();
