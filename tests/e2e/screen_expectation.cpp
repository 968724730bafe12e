/*
 * Holds a sparse picture of the screen, one optional expectation per cell in a row-major array,
 * and compares it with a terminal. The builder calls write into that array and return the object,
 * so they chain, and a later call overrides an earlier one on the same cell. mismatches() walks
 * the array and words each difference; screen_matches() turns that list into a gtest result with a
 * dump of the screen. An empty cell is never compared, so a fresh expectation matches every
 * screen.
 */
#include "screen_expectation.h"

#include <cstdio>
#include <set>

#include "cp437_text.h"

namespace e2e {
namespace {

// Caps the descriptions alone: the total and the attribute rows still cover every difference.
constexpr std::size_t MISMATCHES_SHOWN = 24;
// One past the largest byte, and not -1, which would read as ANY_CHAR.
constexpr int NO_CP437_GLYPH = 0x100;

// A negative `ch` marks a glyph outside CP437, which has just its code point to show. Otherwise
// the result looks like 'A' 0x41.
std::string show_char(int ch, char32_t glyph) {
  char code[16];
  if (ch < 0) {
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(glyph));
    return code;
  }
  std::snprintf(code, sizeof code, " 0x%02X", ch);
  return "'" + cp437_to_utf8(std::string(1, static_cast<char>(ch))) + "'" + code;
}

std::string show_attr(std::uint8_t attr, bool bright_background) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", attr);
  return std::string(hex) + (bright_background ? " (bright background)" : "");
}

}  // namespace

ScreenExpectation& ScreenExpectation::cell(int row, int col, int ch, int attr) {
  // Row 2, col 5 is index 2 * 80 + 5 = 165. at() throws past the end of the array but does not
  // check `col` by itself, so keep it below SCREEN_COLS.
  cells_.at(static_cast<std::size_t>(row * SCREEN_COLS + col)) = Expected{ch, attr};
  return *this;
}

ScreenExpectation& ScreenExpectation::fill(Rect rect, int ch, int attr) {
  for (int row = rect.top; row <= rect.bottom; ++row) {
    for (int col = rect.left; col <= rect.right; ++col) cell(row, col, ch, attr);
  }
  return *this;
}

ScreenExpectation& ScreenExpectation::text(int row, int col, std::string_view cp437, int attr) {
  // Through uint8_t, since a signed char would turn byte 0xFF into -1, which is ANY_CHAR.
  for (const char byte : cp437) cell(row, col++, static_cast<std::uint8_t>(byte), attr);
  return *this;
}

ScreenExpectation& ScreenExpectation::ignore(Rect rect) {
  for (int row = rect.top; row <= rect.bottom; ++row) {
    for (int col = rect.left; col <= rect.right; ++col) {
      cells_.at(static_cast<std::size_t>(row * SCREEN_COLS + col)).reset();
    }
  }
  return *this;
}

std::vector<Mismatch> ScreenExpectation::mismatches(const VtermScreen& screen, Origin origin) const {
  std::vector<Mismatch> out;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int col = 0; col < SCREEN_COLS; ++col) {
      const auto& want = cells_[static_cast<std::size_t>(row * SCREEN_COLS + col)];
      if (!want) continue;
      const Cell got = screen.cell(origin.row + row, origin.col + col);
      const bool char_ok = want->ch == ANY_CHAR || (got.ch >= 0 && got.ch == want->ch);
      // An expected attribute implies a normal background: 0x0F on a bright one differs from a
      // wanted 0x0F.
      const bool attr_ok = want->attr == ANY_ATTR || (got.attr == want->attr && !got.bright_background);
      if (char_ok && attr_ok) continue;
      const std::string wanted_attr =
          want->attr == ANY_ATTR ? "any attribute" : show_attr(static_cast<std::uint8_t>(want->attr), false);
      const std::string wanted_char =
          want->ch == ANY_CHAR ? "any char"
                               : show_char(want->ch, cp437_glyph(static_cast<unsigned char>(want->ch)));
      out.push_back({row, col,
                     "row " + std::to_string(row) + " col " + std::to_string(col) + ": got " +
                         show_char(got.ch, got.glyph) + " " + show_attr(got.attr, got.bright_background) +
                         ", want " + wanted_char + " " + wanted_attr});
    }
  }
  return out;
}

ScreenExpectation screen_as_it_is(const VtermScreen& screen, Origin origin) {
  ScreenExpectation picture;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int col = 0; col < SCREEN_COLS; ++col) {
      const Cell got = screen.cell(origin.row + row, origin.col + col);
      // A glyph outside CP437 is kept as a code no cell can match, so it is never passed over.
      picture.cell(row, col, got.ch >= 0 ? got.ch : NO_CP437_GLYPH, got.attr);
    }
  }
  return picture;
}

::testing::AssertionResult screen_matches(const VtermScreen& screen, const ScreenExpectation& expected,
                                          Origin origin) {
  const std::vector<Mismatch> differences = expected.mismatches(screen, origin);
  if (differences.empty()) return ::testing::AssertionSuccess();

  auto failure = ::testing::AssertionFailure();
  failure << differences.size() << " cell(s) differ:\n";
  // A set, so that a row with many differences is printed once, in ascending order.
  std::set<int> rows;
  for (std::size_t i = 0; i < differences.size(); ++i) {
    if (i < MISMATCHES_SHOWN) failure << "  " << differences[i].description << "\n";
    rows.insert(differences[i].row);
  }
  if (differences.size() > MISMATCHES_SHOWN) failure << "  ...\n";
  failure << "screen:\n" << screen.dump() << "attributes of the rows that differ:\n";
  for (const int row : rows) {
    char number[16];
    // Differences carry picture rows, the screen wants its own: with origin.row 5, picture row 3
    // is printed as 8.
    std::snprintf(number, sizeof number, "%2d |", origin.row + row);
    failure << number << screen.row_attrs(origin.row + row) << "\n";
  }
  return failure;
}

}  // namespace e2e
