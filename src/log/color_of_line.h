// Colouring a caller-log line by the kind of event it records.
#pragma once

#include <cstdint>

// The line to colour: a slot of the line table, set before each call.
extern std::int16_t color_line;
// The attribute chosen by the last call; its low byte is the text attribute.
extern std::uint16_t line_attr;

// Sets line_attr from the first keyword fragment found in line `color_line`
// (7 when none is found) and returns it.
std::uint16_t color_of_line();
