// The program's entry point and start-up.
#pragma once

#include <cstdint>

// Runs the program; returns only after the usage text and the length
// failure, with the status the run then ends with.
int program_main(int argc, char** argv);

// The number of newest whole records to load from a log of `length` bytes:
// every whole record, at most line_capacity.
std::int32_t lines_to_load(std::int64_t length);
