// The fewest bytes a terminal can be sent to take it from one picture to the
// next: each run of cells that change, with one cursor move to it, one
// attribute change where the attribute changes and its glyphs' bytes, and a
// scroll of the rows where they moved by one and the terminal has one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vterm_screen.h"

namespace bench {

// The 80 x 25 cells of one picture as the terminal shows it.
using Picture = std::vector<e2e::Cell>;
Picture picture_of(const e2e::VtermScreen& screen);
// A terminal that has shown nothing yet.
Picture blank_picture();

// What the strings of a terminal's entry cost, read from terminfo.
struct TerminalCosts {
  std::string term;
  bool scrolls = false;  // a scroll region and an index
  bool margins = false;  // left and right margins too, for scrolling a part of the rows
  bool bce = false;      // a scrolled-in row is blank in the colour of one's choice
  int colours = 0;
  std::vector<std::string> cup;  // by cell, row-major
  std::vector<std::string> hpa, cuf;
  std::string setaf[16], setab[8], bold, blink, sgr0, ind;
};

// Throws when the entry cannot be read.
TerminalCosts terminal_costs(const std::string& term, bool margins);

std::size_t lower_bound(const Picture& before, const Picture& after, const TerminalCosts& costs);
// Over a sequence of pictures, each from the one before.
std::size_t lower_bound(const std::vector<Picture>& pictures, const TerminalCosts& costs);

// The pictures between two of a page key that scrolls `rows` rows from `top` by one row
// `steps` times, the one before first and the one after last.
std::vector<Picture> page_steps(const Picture& before, const Picture& after, int top, int rows, int steps);

}  // namespace bench
