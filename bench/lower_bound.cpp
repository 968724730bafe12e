/*
 * Prices the step from one screen picture to the next in bytes, by comparing cells and adding up
 * the lengths of terminfo strings. terminal_costs expands an entry's strings into tables once, so
 * the pricing itself makes no terminfo calls. lower_bound takes the cheaper of repainting the
 * changed cells and scrolling one band of rows by a line before repainting what still differs.
 * Pictures and the cup table share the index row * COLS + col, so a picture must hold the full
 * screen.
 */
#include "lower_bound.h"

// The macro renames the curses header's own `term` only while that header is read, which leaves
// the name free here.
#define term terminfo_description
#include <term.h>
#undef term

#include <algorithm>
#include <stdexcept>

namespace bench {
namespace {

constexpr int ROWS = e2e::SCREEN_ROWS;
constexpr int COLS = e2e::SCREEN_COLS;

// The PC colour of an attribute's part as ANSI numbers: red and blue trade places.
int ansi(int pc) {
  // Swaps bits 0 and 2 and keeps the bright bit: 9 gives 4 + 8 = 12.
  static constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ANSI_OF_PC[pc & 7] + (pc & 8);
}

std::string string_cap(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

std::string filled(const std::string& cap, int p1, int p2 = 0) {
  if (cap.empty()) return {};
  // tiparm's result lives in a buffer that later calls reuse, so it is copied into a string at
  // once.
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s != nullptr ? s : "";
}

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool same(const e2e::Cell& a, const e2e::Cell& b) { return a.glyph == b.glyph && a.attr == b.attr; }

// A negative `from` means the attribute is unknown, so both colours are sent. Bold and blink are
// switched off by sgr0, which drops the colours too, so these are paid again. With 8 colours, 0x1F
// to 0x17 costs sgr0, setaf[7] and setab[4]; with 16 the bright bit belongs to the colour and only
// setaf[7] is sent.
std::size_t attribute_change(int from, int to, const TerminalCosts& c) {
  if (from == to) return 0;
  const bool sixteen = c.colours >= 16;
  const auto bold = [&](int attr) { return !sixteen && (attr & 0x08) != 0; };
  const auto blink = [](int attr) { return (attr & 0x80) != 0; };
  const auto fg = [&](int attr) { return sixteen ? ansi(attr & 0x0F) : ansi(attr & 0x07); };
  const auto bg = [](int attr) { return ansi((attr >> 4) & 7); };
  std::size_t cost = 0;
  bool all = from < 0;
  if (!all && ((bold(from) && !bold(to)) || (blink(from) && !blink(to)))) {
    cost += c.sgr0.size();
    all = true;
  }
  if (bold(to) && (all || !bold(from))) cost += c.bold.size();
  if (blink(to) && (all || !blink(from))) cost += c.blink.size();
  if (all || fg(from) != fg(to)) cost += c.setaf[fg(to)].size();
  if (all || bg(from) != bg(to)) cost += c.setab[bg(to)].size();
  return cost;
}

// The runs of changed cells of `after` over `shown`, each with its move, attributes and glyphs.
std::size_t cells_cost(const Picture& shown, const Picture& after, const TerminalCosts& c) {
  std::size_t total = 0;
  int attr = -1;
  int at_row = -1, at_col = -1;
  for (int row = 0; row < ROWS; ++row) {
    for (int col = 0; col < COLS; ++col) {
      const auto i = static_cast<std::size_t>(row * COLS + col);
      if (same(shown[i], after[i])) continue;
      // A glyph leaves the cursor one column on, so neighbours in a run need no move. After column
      // 5 it stands at 6, and a change at 9 is 3 columns away. After the last column at_col is
      // COLS, which matches no cell, so the next row needs a cup.
      if (row != at_row || col != at_col) {
        std::size_t move = c.cup[i].size();
        if (row == at_row && col > at_col) {
          move = std::min(move, c.cuf[static_cast<std::size_t>(col - at_col)].size());
          if (!c.hpa[static_cast<std::size_t>(col)].empty()) move = std::min(move, c.hpa[static_cast<std::size_t>(col)].size());
        }
        total += move;
      }
      total += attribute_change(attr, after[i].attr, c);
      attr = after[i].attr;
      total += utf8_length(after[i].glyph);
      at_row = row;
      at_col = col + 1;
    }
  }
  return total;
}

// The same with the rows `top`..`bottom` (columns `left`..`right`) scrolled by one, when
// that is what they did, and the row that comes in blank in its commonest blank's attribute.
std::size_t scrolled_cost(const Picture& before, const Picture& after, const TerminalCosts& c, int top, int bottom,
                          int left, int right, bool up) {
  Picture shown = before;
  for (int row = top; row <= bottom; ++row) {
    const int source = up ? row + 1 : row - 1;
    // Scrolling rows 3 to 5 up fills 3 and 4 from 4 and 5; row 5 has no source and is filled
    // below.
    if (source < top || source > bottom) continue;
    for (int col = left; col <= right; ++col) {
      const auto i = static_cast<std::size_t>(row * COLS + col);
      // One cell that breaks the shift rules this scroll out, and SIZE_MAX then loses in the
      // caller's std::min.
      if (!same(before[static_cast<std::size_t>(source * COLS + col)], after[i])) return SIZE_MAX;
      shown[i] = after[i];
    }
  }
  const int new_row = up ? bottom : top;
  std::vector<std::pair<int, int>> blanks;  // attr, count
  for (int col = left; col <= right; ++col) {
    const e2e::Cell& cell = after[static_cast<std::size_t>(new_row * COLS + col)];
    if (cell.glyph != U' ') continue;
    auto it = std::find_if(blanks.begin(), blanks.end(), [&](const auto& b) { return b.first == cell.attr; });
    if (it == blanks.end()) blanks.emplace_back(cell.attr, 1);
    else ++it->second;
  }
  e2e::Cell fill{' ', 0x07, false, U' '};
  fill.attr = 0xFF;  // no attribute of the picture: the terminal's own colours
  // With bce the new row arrives already coloured, so its blanks of the commonest attribute cost
  // nothing; on a tie the one seen first from the left wins. Otherwise 0xFF stays, and ordinary
  // blanks do not match it and are paid for.
  if (c.bce && !blanks.empty()) {
    fill.attr = static_cast<std::uint8_t>(std::max_element(blanks.begin(), blanks.end(), [](const auto& a, const auto& b) {
                                            return a.second < b.second;
                                          })->first);
  }
  for (int col = left; col <= right; ++col) shown[static_cast<std::size_t>(new_row * COLS + col)] = fill;
  const std::size_t scroll = c.cup[static_cast<std::size_t>(new_row * COLS + left)].size() + c.ind.size();
  return scroll + cells_cost(shown, after, c);
}

}  // namespace

Picture picture_of(const e2e::VtermScreen& screen) {
  Picture p;
  p.reserve(static_cast<std::size_t>(ROWS * COLS));
  for (int row = 0; row < ROWS; ++row)
    for (int col = 0; col < COLS; ++col) p.push_back(screen.cell(row, col));
  return p;
}

Picture blank_picture() { return Picture(static_cast<std::size_t>(ROWS * COLS), e2e::Cell{}); }

TerminalCosts terminal_costs(const std::string& term, bool margins) {
  int error = 0;
  // Given an error pointer, setupterm returns on failure instead of ending the process.
  if (setupterm(term.c_str(), 2, &error) != 0) throw std::runtime_error("no terminfo entry for " + term);
  TerminalCosts c;
  c.term = term;
  const std::string csr = string_cap("csr");
  c.ind = string_cap("ind");
  c.scrolls = !csr.empty() && !c.ind.empty();
  c.margins = margins && c.scrolls;
  c.bce = tigetflag("bce") > 0;
  c.colours = std::max(0, tigetnum("colors"));
  const std::string cup = string_cap("cup"), hpa = string_cap("hpa"), cuf = string_cap("cuf");
  for (int row = 0; row < ROWS; ++row)
    for (int col = 0; col < COLS; ++col) c.cup.push_back(filled(cup, row, col));
  for (int n = 0; n <= COLS; ++n) {
    c.hpa.push_back(filled(hpa, n));
    c.cuf.push_back(n == 0 ? std::string() : filled(cuf, n));
  }
  const std::string setaf = string_cap("setaf"), setab = string_cap("setab");
  for (int n = 0; n < 16; ++n) c.setaf[n] = filled(setaf, c.colours >= 16 ? n : n & 7);
  for (int n = 0; n < 8; ++n) c.setab[n] = filled(setab, n);
  c.bold = string_cap("bold");
  c.blink = string_cap("blink");
  c.sgr0 = string_cap("sgr0");
  // string_cap has copied the strings by now, so the entry can be freed before another terminal's
  // is loaded.
  del_curterm(cur_term);
  cur_term = nullptr;
  return c;
}

std::size_t lower_bound(const Picture& before, const Picture& after, const TerminalCosts& c) {
  std::size_t best = cells_cost(before, after, c);
  if (!c.scrolls) return best;
  // A band of rows that all changed, and the columns where they did.
  int row = 0;
  while (row < ROWS) {
    int top = row, left = COLS, right = -1;
    while (row < ROWS) {
      bool changed = false;
      for (int col = 0; col < COLS; ++col) {
        if (same(before[static_cast<std::size_t>(row * COLS + col)], after[static_cast<std::size_t>(row * COLS + col)])) continue;
        changed = true;
        left = std::min(left, col);
        right = std::max(right, col);
      }
      if (!changed) break;
      ++row;
    }
    const int bottom = row - 1;
    // Steps over the unchanged row that ended the band: if rows 3 to 7 changed, the search resumes
    // at 9. When the first row looked at is unchanged, bottom is top - 1 and the test below drops
    // it.
    ++row;
    if (bottom - top < 2) continue;
    for (const bool up : {true, false}) {
      best = std::min(best, scrolled_cost(before, after, c, top, bottom, 0, COLS - 1, up));
      // Narrowing to the changed columns lets a scroll match where a fixed column beside the text
      // breaks the full-width one. Each try scrolls this band alone and repaints the rest, so
      // bands are not combined.
      if (c.margins) best = std::min(best, scrolled_cost(before, after, c, top, bottom, left, right, up));
    }
  }
  return best;
}

std::size_t lower_bound(const std::vector<Picture>& pictures, const TerminalCosts& c) {
  std::size_t total = 0;
  for (std::size_t i = 1; i < pictures.size(); ++i) total += lower_bound(pictures[i - 1], pictures[i], c);
  return total;
}

// Picture k is a window of `rows` rows, slid down by k over `before` and then the last `steps`
// rows of `after`. With top 2, rows 10, steps 8 and k 3, r = 6 takes row 11 of `before` and r = 7
// takes row 2 + 10 - 8 = 4 of `after`. `steps` must not exceed `rows`, or source_row can fall
// above `top`.
std::vector<Picture> page_steps(const Picture& before, const Picture& after, int top, int rows, int steps) {
  std::vector<Picture> pictures{before};
  for (int k = 1; k < steps; ++k) {
    Picture p = before;
    for (int r = 0; r < rows; ++r) {
      const int from = k + r;  // counted in rows of `before`, then on into `after`
      const Picture& source = from < rows ? before : after;
      const int source_row = top + (from < rows ? from : from - steps);
      for (int col = 0; col < COLS; ++col) {
        p[static_cast<std::size_t>((top + r) * COLS + col)] = source[static_cast<std::size_t>(source_row * COLS + col)];
      }
    }
    pictures.push_back(std::move(p));
  }
  pictures.push_back(after);
  return pictures;
}

}  // namespace bench
