// Whole screens as a user sees them, written out as text: the glyph of every cell and, in a
// parallel picture, one letter a cell for its colours.
#pragma once

#include <cstdint>
#include <string>

#include "screen_expectation.h"
#include "vterm_screen.h"

namespace e2e {

struct GoldenScreen {
  const char* name;
  const char* glyphs;  // 25 rows of 80 characters in UTF-8, each row on a line of its own
  const char* looks;   // 25 rows of 80 letters, each a cell's attribute (golden_screens.cpp)
};

// The frame round an empty log window: a log of no records.
extern const GoldenScreen EMPTY_LOG;
// The first page of tests/fixtures/board-1990-fragment.caller, 13 records, newest on top.
extern const GoldenScreen FRAGMENT_FIRST_PAGE;
// Alt-H over that page.
extern const GoldenScreen HELP_OVER_FRAGMENT;

// Each cell that differs, with the golden and the terminal's row around it; empty when the
// terminal shows the golden screen cell for cell, glyph and colours.
std::string golden_differences(const GoldenScreen& golden, const VtermScreen& screen);

// The same screen as an expectation on CP437 cells, leaving out `ignored`.
ScreenExpectation golden_expectation(const GoldenScreen& golden, Rect ignored);

}  // namespace e2e
