// The log view: the newest lines first, moved through with the keys.
#pragma once

#include <cstdint>

#include "tarnwick/ui/frame.h"

// The view position: the index of the line just below the log window's
// bottom row. 32 bits: -n keeps up to a thousand million lines.
extern std::int32_t cur_line;

// Full page step of PgUp and PgDn: one row of the old view stays in sight.
constexpr int PAGE_STEP = VIEW_ROWS - 1;

// Prints the first page and runs the key loop; ends the run, never returns.
[[noreturn]] void run_view();
