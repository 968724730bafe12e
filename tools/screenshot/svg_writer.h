// A grid of terminal cells as an SVG picture in the PC's text colours.
#pragma once

#include <string>

#include "cell_grid.h"

namespace shot {

// One <rect> per run of a background colour and one <text> per run of
// glyphs in one colour, each row on its own; box-drawing stays text.
std::string grid_to_svg(const CellGrid& grid);

}  // namespace shot
