// The program-wide variables through which start-up, loading, colouring, the
// view and the help meet, and the end of a normal run. All of them live for
// the whole run.
#pragma once

#include <cstdint>

#include "kit/area.h"

// The line table: the newest records of the caller log, oldest in slot 0.
constexpr int RECORD_SIZE = 64;  // 62 text bytes, CR, LF
constexpr int LINE_TEXT_LEN = 62;
constexpr int MAX_LINES = 700;
// Each slot holds a NUL-terminated line of at most LINE_TEXT_LEN characters.
extern char line_table[MAX_LINES][RECORD_SIZE];

// The screen as it was when the program started; null when the save failed.
extern kit::ScreenCopy* saved_screen;
// The open caller log.
extern int log_fd;
// Number of newest whole records to load (0 to MAX_LINES).
extern std::int32_t num_lines;
// The index of the line just below the log window's bottom row.
extern std::int16_t cur_line;
// The line to colour: a slot of the line table, set before each colouring.
extern std::int16_t color_line;
// The attribute chosen by the last colouring; its low byte is the text
// attribute. PLAIN_LINE_ATTR for a line that no keyword fragment marks.
extern std::uint16_t line_attr;
constexpr std::uint16_t PLAIN_LINE_ATTR = 0x07;  // light grey on black
// The saved log window while the help is shown; null when the save failed.
extern kit::AreaCopy* help_area;

// Every slot an empty line again (the table as at program start).
void clear_line_table();

// Ends a normal run: cursor back, screen restored and cleared, status 0.
[[noreturn]] void end_program();

// Every variable as at program start, and the kit and the services below
// it reset too (the copies it kept and the files left open freed): a fresh
// start for a run in-process.
void reset_program();
