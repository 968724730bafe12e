// Loading the newest records of the open caller log into the line table.
#pragma once

// Shows the loading notice, reads the newest `num_lines` records of `log_fd`
// into the line table, closes the log and clears the log window.
void load_log();
