// The program's entry point and the ways its run ends.
#pragma once

#include <cstdint>

#include "kit/area.h"

// The screen as it was when the program started; null when the save failed.
extern kit::ScreenCopy* saved_screen;
// The open caller log.
extern int log_fd;
// Number of newest whole records to load (0 to 700).
extern std::int32_t num_lines;

// Runs the program; returns only after the usage text and the length
// failure, with the status the run then ends with.
int program_main(int argc, char** argv);

// Ends a normal run: cursor back, screen restored and cleared, status 0.
[[noreturn]] void end_program();
