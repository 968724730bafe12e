// Colouring a caller-log line by the kind of event it records.
#pragma once

#include <cstdint>

// The line to colour: a slot of the line table, set before each colouring.
extern std::int32_t color_line;
// The attribute chosen by the last colouring; its low byte is the text
// attribute. PLAIN_LINE_ATTR for a line that no keyword fragment marks.
extern std::uint16_t line_attr;
constexpr std::uint16_t PLAIN_LINE_ATTR = 0x07;  // light grey on black

// Sets line_attr from the first keyword fragment found in line `color_line`
// (PLAIN_LINE_ATTR when none is found) and returns it.
std::uint16_t color_of_line();
