/*
 * Turns hand-drawn pictures of a whole screen into cells that tests can compare with a terminal. A
 * golden screen pairs a glyph picture with a colour picture; both are cut into rows, checked for
 * size and merged into one grid of glyph and attribute, with LOOKS giving the attribute behind a
 * colour letter. From that grid the code either lists how a live terminal differs or builds an
 * expectation on CP437 cells. The grid is parsed afresh on each call, and a badly drawn picture
 * throws std::logic_error instead of counting as a difference on the screen.
 */
#include "golden_screens.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "cp437_text.h"

namespace e2e {
namespace {

// The letters of the colour pictures.
struct Look {
  char letter;
  // A PC text attribute: the low four bits are the foreground, the bits above them the background,
  // so 0x1E is yellow (14) on blue (1).
  std::uint8_t attr;
};
// Searched both ways, letter to attribute and attribute to letter, with the first match winning,
// so letters and attributes must both stay unique. A new entry also needs the array size raised
// and the legend in golden_differences extended, since that is written out by hand.
constexpr std::array<Look, 11> LOOKS = {{
    {'F', 0x1F},  // white on blue: the frame and its notice
    {'T', 0x1E},  // yellow on blue: the title
    {'B', 0x71},  // blue on light grey: the log window's border
    {'K', 0x4E},  // yellow on red: the key hint, the keys of the help
    {'s', 0x08},  // dark grey on black: the shadow
    {'w', 0x0F},  // white on black: the cleared log window, the help's first credit line
    {'y', 0x0E},  // yellow on black: the other credit lines
    {'c', 0x0B},  // light cyan on black: a logon, the help's text
    {'g', 0x0A},  // light green on black: a door opened, the help's last line
    {'n', 0x06},  // brown on black: the rows of asterisks
    {'.', 0x07},  // light grey on black: a line that names no event
}};

}  // namespace

// Colours count on blank cells too: a space drawn 'w' does not match a space drawn '.', though
// both are on black. The border spans columns 7 to 72 and rows 2 to 22; its shadow is the same box
// moved two columns right and one row down, so it shows at columns 73 and 74 and along row 23.
// External linkage comes from the extern declaration in the header, as a const at namespace scope
// would otherwise be local to its source file.
const GoldenScreen EMPTY_LOG = {"a log of no records", R"(
╔══════════ -=- Tarnwick v1.1 PCBoard 14.5A Caller Log Viewer -=- ═════════════╗
║                                                                              ║
║      ┌────────────────────────────────────────────────────────────────┐      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      └──────────────────────── ALT-H = HELP ──────────────────────────┘      ║
║                                                                              ║
╚═══════════════════ Copyright (C) 2026, The Tarnwick Team ════════════════════╝
)", R"(
FFFFFFFFFFFTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBFFFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKBBBBBBBBBBBBBBBBBBBBBBBBBBBssFFFFF
FFFFFFFFFssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
)"};

// The 13 records fill rows 3 to 15, and rows 16 to 21 keep the cleared window's 'w'. A record's
// colour covers columns 8 to 70, its leading blank and padding included, while column 71 stays
// 'w'. Among the door lines only "Opened Door" is 'g'; the password lines and "Back from DOS" are
// '.'.
const GoldenScreen FRAGMENT_FIRST_PAGE = {"the first page of the board's first minutes", R"(
╔══════════ -=- Tarnwick v1.1 PCBoard 14.5A Caller Log Viewer -=- ═════════════╗
║                                                                              ║
║      ┌────────────────────────────────────────────────────────────────┐      ║
║      │ ************************************************************** │      ║
║      │ 09-18-90 (07:15)  SYSOP Off Normally                           │      ║
║      │       Minutes Used: 2                                          │      ║
║      │       Caller's Log Viewed                                      │      ║
║      │       Back from DOS at 07:15                                   │      ║
║      │ 09-18-90 (07:15)  PASSWORD DOOR password was incorrect!        │      ║
║      │       Opened Door (DOS) at 07:14                               │      ║
║      │       Caller's Log Viewed                                      │      ║
║      │       Back from DOS at 07:14                                   │      ║
║      │ 09-18-90 (07:14)  PASSWORD DOOR password was correct.          │      ║
║      │       Opened Door (DOS) at 07:13                               │      ║
║      │ 09-18-90 (07:13)  SYSOP (Local) (G) HILL AFB                   │      ║
║      │ ************************************************************** │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      └──────────────────────── ALT-H = HELP ──────────────────────────┘      ║
║                                                                              ║
╚═══════════════════ Copyright (C) 2026, The Tarnwick Team ════════════════════╝
)", R"(
FFFFFFFFFFFTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBFFFFFFF
FFFFFFFBnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnwBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFBgggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFB...............................................................wBssFFFFF
FFFFFFFBgggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwBssFFFFF
FFFFFFFBcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwBssFFFFF
FFFFFFFBnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKBBBBBBBBBBBBBBBBBBBBBBBBBBBssFFFFF
FFFFFFFFFssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
)"};

// Nothing of the page below may remain: the help's blank rows are 'w' over the whole width of the
// window. Unlike a record's colour, that of a help line stops near the end of its text and leaves
// 'w' behind it. Key names and the two arrows are 'K' inside the 'c' text, so moving a word in the
// glyph picture means moving its letters in the colour picture; the up arrow, for one, is at
// column 29 of row 11.
const GoldenScreen HELP_OVER_FRAGMENT = {"the help over that page", R"(
╔══════════ -=- Tarnwick v1.1 PCBoard 14.5A Caller Log Viewer -=- ═════════════╗
║                                                                              ║
║      ┌────────────────────────────────────────────────────────────────┐      ║
║      │                                                                │      ║
║      │           Tarnwick v1.1 - PCBoard Caller Log Viewer            │      ║
║      │                                                                │      ║
║      │  Shows the newest 700 lines of the caller log, newest first,   │      ║
║      │      each coloured by the kind of event that it records.       │      ║
║      │ Copyright (C) 2026, The Tarnwick Team. Free to use and share.  │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │  Use your arrow up (↑) and arrow down (↓) keys to scroll up    │      ║
║      │  and down through the log a line at a time.                    │      ║
║      │                                                                │      ║
║      │  Use your PgUp and PgDn keys to page through the log.          │      ║
║      │                                                                │      ║
║      │  Use your HOME and END keys to go to the beginning or end.     │      ║
║      │                                                                │      ║
║      │  ALT-H displays this screen, ALT-X exits from the program.     │      ║
║      │                                                                │      ║
║      │                                                                │      ║
║      │  Press any key to exit from help...                            │      ║
║      └──────────────────────── ALT-H = HELP ──────────────────────────┘      ║
║                                                                              ║
╚═══════════════════ Copyright (C) 2026, The Tarnwick Team ════════════════════╝
)", R"(
FFFFFFFFFFFTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBFFFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwBssFFFFF
FFFFFFFBwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwBssFFFFF
FFFFFFFBwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBcccccccccccccccccccccKccccccccccccccccccKccccccccccccccccccccwwwBssFFFFF
FFFFFFFBccccccccccccccccccccccccccccccccccccccccccccwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBcccccccccccKKKKcccccKKKKccccccccccccccccccccccccccccccwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBcccccccccccKKKKcccccKKKccccccccccccccccccccccccccccccccccccwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBccKKKKKcccccccccccccccccccccccKKKKKccccccccccccccccccccccccwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBggggggggggggggggggggggggggggggggggggwwwwwwwwwwwwwwwwwwwwwwwwwwwwBssFFFFF
FFFFFFFBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKBBBBBBBBBBBBBBBBBBBBBBBBBBBssFFFFF
FFFFFFFFFssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
)"};

namespace {

// A cell after its colour letter has been resolved. There is no field for a bright background, so
// a golden screen cannot ask for one.
struct GoldenCell {
  char32_t glyph;
  std::uint8_t attr;
};
using GoldenGrid = std::array<std::array<GoldenCell, SCREEN_COLS>, SCREEN_ROWS>;

// The rows of a picture, its first line break (right after the opening of the literal) left out.
std::vector<std::u32string> rows_of(const char* picture) {
  // Decoding comes before splitting so that a row's length counts columns: '═' takes three bytes
  // in UTF-8 but is one code point here.
  std::u32string all = utf8_code_points(picture);
  // Left in, this line break would yield an empty first row, and a picture of 25 rows would be
  // counted as 26.
  if (!all.empty() && all.front() == U'\n') all.erase(0, 1);
  std::vector<std::u32string> rows;
  std::size_t start = 0;
  // Takes the rows that end in a line break. An empty line in the middle is kept as an empty row,
  // which grid_of then rejects by its width.
  for (std::size_t end; (end = all.find(U'\n', start)) != std::u32string::npos; start = end + 1) {
    rows.push_back(all.substr(start, end - start));
  }
  // Keeps a last row that has no line break after it. When the picture ends in one, start equals
  // the size and no empty row is added.
  if (start < all.size()) rows.push_back(all.substr(start));
  return rows;
}

// The golden screen is passed only to name it in the error.
std::uint8_t attr_of(char32_t letter, const GoldenScreen& golden) {
  for (const Look& look : LOOKS) {
    if (static_cast<char32_t>(look.letter) == letter) return look.attr;
  }
  // A mistyped letter must not fall back to some default colour, or the test would compare against
  // a screen nobody drew.
  throw std::logic_error(std::string("golden screen \"") + golden.name + "\": no colours for a letter");
}

// Used only to draw rows in a failure report. An attribute outside LOOKS becomes '?', so two
// different unknown attributes look alike there; the comparison itself works on the attributes.
char letter_of(std::uint8_t attr) {
  for (const Look& look : LOOKS) {
    if (look.attr == attr) return look.letter;
  }
  return '?';
}

// A malformed picture is a fault of the test, told as such.
GoldenGrid grid_of(const GoldenScreen& golden) {
  const std::vector<std::u32string> glyphs = rows_of(golden.glyphs);
  const std::vector<std::u32string> looks = rows_of(golden.looks);
  // Builds the exception without throwing it; the throw stays visible at each check.
  const auto malformed = [&](const std::string& what) {
    return std::logic_error(std::string("golden screen \"") + golden.name + "\": " + what);
  };
  // Has to come before the loop, which indexes both pictures by the same row number.
  if (glyphs.size() != SCREEN_ROWS || looks.size() != SCREEN_ROWS) throw malformed("not 25 rows");
  GoldenGrid grid{};
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    const auto r = static_cast<std::size_t>(row);
    // Both widths are checked before a cell is read, so a row that lost one space (79 columns) is
    // reported by number instead of being read past its end.
    if (glyphs[r].size() != SCREEN_COLS || looks[r].size() != SCREEN_COLS) {
      throw malformed("row " + std::to_string(row) + " is not 80 columns");
    }
    for (std::size_t col = 0; col < SCREEN_COLS; ++col) {
      grid[r][col] = {glyphs[r][col], attr_of(looks[r][col], golden)};
    }
  }
  return grid;
}

// For example, 'A' with attribute 0x1F gives: 'A' U+0041 in 0x1F.
std::string describe_cell(char32_t glyph, std::uint8_t attr, bool bright_background) {
  std::string out = "'";
  append_utf8(out, glyph);
  // The longest text is 40 characters and a terminator: 4 before the code point, up to 8 hex
  // digits, 6 more, 2 for the attribute and 20 for the bright background note.
  char code[48];
  std::snprintf(code, sizeof code, "' U+%04X in 0x%02X%s", static_cast<unsigned>(glyph), attr,
                bright_background ? " (bright background)" : "");
  return out + code;
}

// Limits only the lines that describe single cells. Further differences are still counted, and
// their rows are still drawn.
constexpr int CELLS_TOLD = 12;

}  // namespace

// An empty result means a match, so the tests use this both as the condition they poll and as the
// text of the failure.
std::string golden_differences(const GoldenScreen& golden, const VtermScreen& screen) {
  const GoldenGrid grid = grid_of(golden);
  std::string out;
  int differing = 0;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    std::string want_glyphs, got_glyphs, want_looks, got_looks, marks;
    bool row_differs = false;
    for (int col = 0; col < SCREEN_COLS; ++col) {
      const GoldenCell& want = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      const Cell got = screen.cell(row, col);
      // A bright background differs even when glyph and attribute agree, because the golden
      // attribute has no way to express it.
      const bool same = got.glyph == want.glyph && got.attr == want.attr && !got.bright_background;
      append_utf8(want_glyphs, want.glyph);
      append_utf8(got_glyphs, got.glyph);
      want_looks += letter_of(want.attr);
      // With the bright flag set, attribute 0x1E is drawn as '?' and not 'T'; otherwise the two
      // colour rows would look equal above a marked cell.
      got_looks += got.bright_background ? '?' : letter_of(got.attr);
      marks += same ? ' ' : '^';
      // Skips only after all five strings have grown by this cell, so the drawn rows keep their
      // full width and the marks stay in their columns.
      if (same) continue;
      row_differs = true;
      // Counts first, then compares: the 12th difference is still described, the 13th only adds to
      // the total.
      if (++differing <= CELLS_TOLD) {
        out += "row " + std::to_string(row) + " col " + std::to_string(col) + ": want " +
               describe_cell(want.glyph, want.attr, false) + ", got " +
               describe_cell(got.glyph, got.attr, got.bright_background) + "\n";
      }
    }
    if (!row_differs) continue;
    char number[8];
    // Padding to two characters makes each prefix 11 columns wide, the same as the blanks before
    // the marks, so a '^' stands under its cell.
    std::snprintf(number, sizeof number, "%2d", row);
    out += std::string("  want ") + number + " |" + want_glyphs + "|\n";
    out += std::string("  got  ") + number + " |" + got_glyphs + "|\n";
    // One line of marks serves both pairs: it lies under the glyph rows and above the colour rows.
    out += "           " + marks + "\n";
    out += std::string("  want ") + number + " |" + want_looks + "|\n";
    out += std::string("  got  ") + number + " |" + got_looks + "|\n";
  }
  // Needed because the heading below would make the result non-empty even for a matching screen.
  if (differing == 0) return "";
  // The heading is put in front at the end, when the total is known.
  return std::to_string(differing) + " cell(s) differ from the golden screen \"" + golden.name +
         "\" (colours: F 1F, T 1E, B 71, K 4E, s 08, w 0F, y 0E, c 0B, g 0A, n 06, . 07, ? other):\n" + out;
}

// Every cell of the picture must have a CP437 byte, even those inside `ignored`, since that area
// is left out only after the whole grid has been converted.
ScreenExpectation golden_expectation(const GoldenScreen& golden, Rect ignored) {
  const GoldenGrid grid = grid_of(golden);
  ScreenExpectation expected;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int col = 0; col < SCREEN_COLS; ++col) {
      const GoldenCell& cell = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      // Goes from code point back to the PC's byte: '═' (U+2550), for instance, is 0xCD in CP437.
      // A negative result is taken to mean that there is no such byte.
      const int ch = cp437_byte(cell.glyph);
      if (ch < 0) throw std::logic_error(std::string("golden screen \"") + golden.name + "\": a glyph the PC lacks");
      expected.cell(row, col, ch, cell.attr);
    }
  }
  return expected.ignore(ignored);
}

}  // namespace e2e
