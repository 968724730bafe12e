#include "svg_writer.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "cp437_text.h"

namespace shot {
namespace {

// The sixteen colours of the PC's text modes.
constexpr std::array<const char*, 16> PALETTE = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// A cell is 9 x 17 pixels, near the PC's 9 x 16 character box with room for
// descenders. At 14.95 px a glyph of the common monospace fonts is 9 px wide
// and a box-drawing glyph a little over 17 px high, so lines join.
constexpr int CELL_W = 9;
constexpr int CELL_H = 17;
constexpr double FONT_PX = 14.95;
constexpr double BASELINE = 13.6;

// The glyph as XML character data; what XML cannot hold becomes a blank.
void append_glyph(std::string& out, char32_t c) {
  switch (c) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    default: break;
  }
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  const bool xml_char = c >= 0x20 && !surrogate && c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
  e2e::append_utf8(out, xml_char ? c : U' ');
}

bool is_blank(char32_t c) { return c == U' ' || c == 0 || c == 0xA0; }

std::string format(const char* pattern, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

void append_backgrounds(std::string& out, const CellGrid& grid) {
  for (int row = 0; row < ROWS; ++row) {
    int col = 0;
    while (col < COLS) {
      const int start = col;
      const std::uint8_t bg = grid[row][col].bg & 0x0F;
      while (col < COLS && (grid[row][col].bg & 0x0F) == bg) ++col;
      if (bg == 0) continue;  // the picture's own background is black
      out += format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", start * CELL_W,
                    row * CELL_H, (col - start) * CELL_W, CELL_H, PALETTE[bg]);
    }
  }
}

// A run is a stretch of glyphs in one colour with no blank between them; the
// blanks are left to the backgrounds.
void append_texts(std::string& out, const CellGrid& grid) {
  for (int row = 0; row < ROWS; ++row) {
    int col = 0;
    while (col < COLS) {
      if (is_blank(grid[row][col].glyph)) {
        ++col;
        continue;
      }
      const int start = col;
      const std::uint8_t fg = grid[row][col].fg & 0x0F;
      while (col < COLS && !is_blank(grid[row][col].glyph) && (grid[row][col].fg & 0x0F) == fg) ++col;
      // One x for each glyph puts every glyph in its own cell whatever the
      // font; a renderer that takes only the first still starts each run right.
      out += "<text x=\"";
      for (int c = start; c < col; ++c) out += format(c == start ? "%d" : " %d", c * CELL_W);
      out += format("\" y=\"%.1f\" fill=\"%s\">", row * CELL_H + BASELINE, PALETTE[fg]);
      for (int c = start; c < col; ++c) append_glyph(out, grid[row][c].glyph);
      out += "</text>\n";
    }
  }
}

}  // namespace

std::string grid_to_svg(const CellGrid& grid) {
  const int width = COLS * CELL_W;
  const int height = ROWS * CELL_H;
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", width,
      height, width, height);
  out += format("<rect width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", width, height, PALETTE[0]);
  append_backgrounds(out, grid);
  out += format(
      "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace\" "
      "font-size=\"%.2f\" xml:space=\"preserve\">\n",
      FONT_PX);
  append_texts(out, grid);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace shot
