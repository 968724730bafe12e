// The line table: the newest records of the caller log, oldest in slot 0.
#pragma once

#include <cstdint>

constexpr int RECORD_SIZE = 64;    // 62 text bytes, CR, LF
constexpr int LINE_TEXT_LEN = 62;
constexpr int MAX_LINES = 700;

// Each slot holds a NUL-terminated line of at most LINE_TEXT_LEN characters.
extern char line_table[MAX_LINES][RECORD_SIZE];

// Every slot an empty line again (the table as at program start).
void clear_line_table();
