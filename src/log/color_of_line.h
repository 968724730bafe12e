// Colouring a caller-log line by the kind of event it records.
#pragma once

#include <cstdint>

// Sets line_attr from the first keyword fragment found in line `color_line`
// (PLAIN_LINE_ATTR when none is found) and returns it.
std::uint16_t color_of_line();
