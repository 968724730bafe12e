// Loading the newest records of the open caller log into the line table.
#pragma once

#include <cstdint>

// Shows the loading notice, reads the newest `num_lines` records of `log_fd`
// into the line table, closes the log and clears the log window.
void load_log();

// Tells the system that the records load_log will read, those at the end of
// the `length` bytes of `log_fd`, are wanted soon: a slow share can fetch
// them while the frame opens. Needs `num_lines`.
void advise_log_tail(std::int64_t length);
