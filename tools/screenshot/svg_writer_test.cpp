/*
 * Checks the SVG text produced from small hand-filled grids by searching it for exact fragments,
 * so attribute order and number formatting count as part of the expected result. Each test starts
 * from a blank grid, writes cells into it, then renders once.
 */
#include "svg_writer.h"

#include <gtest/gtest.h>

namespace shot {
namespace {

CellGrid blank_grid() { return CellGrid{}; }

void put(CellGrid& grid, int row, int col, std::u32string_view text, std::uint8_t fg, std::uint8_t bg) {
  // Nothing wraps or clips here, so the text must fit in the row.
  for (char32_t c : text) grid[row][col++] = ShotCell{c, fg, bg};
}

std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(SvgWriter, BlankScreenIsOneBlackRectAndNoText) {
  const std::string svg = grid_to_svg(blank_grid());
  EXPECT_EQ(count(svg, "<rect"), 1u);
  EXPECT_EQ(count(svg, "<text"), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 720 425\""), std::string::npos);
}

TEST(SvgWriter, RunsFollowColoursAndBreakAtBlanks) {
  CellGrid grid = blank_grid();
  put(grid, 2, 10, U"ab cd", 14, 1);  // yellow on blue: two words, two runs
  put(grid, 2, 15, U"ef", 12, 1);     // light red on the same blue: a third
  const std::string svg = grid_to_svg(grid);
  // Cells are 9 by 17: column 10 gives x 90, row 2 gives y 34, and seven cells give width 63. The
  // background run spans the space and the foreground change.
  EXPECT_NE(svg.find("<rect x=\"90\" y=\"34\" width=\"63\" height=\"17\" fill=\"#0000AA\"/>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"90 99\" y=\"47.6\" fill=\"#FFFF55\">ab</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"117 126\" y=\"47.6\" fill=\"#FFFF55\">cd</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"135 144\" y=\"47.6\" fill=\"#FF5555\">ef</text>"), std::string::npos) << svg;
}

TEST(SvgWriter, GlyphsAreEscapedAndBoxDrawingStaysText) {
  CellGrid grid = blank_grid();
  put(grid, 0, 0, U"<&>\u2554\u2550\u00e9", 7, 0);
  // Only the glyph changes, so the single expected run needs the blank cell's foreground to match
  // the 7 above.
  grid[0][6].glyph = 0x1B;  // not an XML character
  grid[0][7].glyph = U'z';
  const std::string svg = grid_to_svg(grid);
  EXPECT_NE(svg.find(">&lt;&amp;&gt;\u2554\u2550\u00e9 z</text>"), std::string::npos) << svg;
}

}  // namespace
}  // namespace shot
