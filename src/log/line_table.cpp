/*
 * Holds the log lines; zeroing every byte makes each slot an empty string.
 */
#include "log/line_table.h"

#include <cstring>

char line_table[MAX_LINES][RECORD_SIZE];

void clear_line_table() { std::memset(line_table, 0, sizeof line_table); }
