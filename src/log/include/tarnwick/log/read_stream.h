// Reading the caller log from a stream (a pipe, a FIFO), which can only be
// read from its start to its end.
#pragma once

#include "tarnwick/log/load_log.h"

// Reads `log_fd` to its end and leaves the newest `line_capacity` lines in
// the line table, oldest in slot 0, and their count in `num_lines`. The
// records are counted from the start of the stream, each under the
// per-record rules of the load; at the end, a part record is a line when it
// ends in CR LF (the stream's last line, cut short), else it is left out as
// a record still being written is. Only the newest lines are held, in a
// ring, so memory does not grow with the stream. False when a read failed:
// the lines read before it are kept.
// With `until_quiet` (a stream that is followed) the read stops as soon as
// the stream has nothing more for it at once; a record it has begun waits in
// stream_part for the follower, and stream_ended says whether it ended.
bool read_stream(bool until_quiet = false);

// Whether the stream read last has ended.
extern bool stream_ended;
// The bytes of a record that a stream read until quiet has begun.
extern char stream_part[RECORD_SIZE];
extern int stream_part_size;
// Whether load_log reads its stream until quiet, to be followed.
extern bool follow_stream;
