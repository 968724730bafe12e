#include "tarnwick/log/color_of_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "tarnwick/log/load_log.h"

std::int32_t color_line = 0;
std::uint16_t line_attr = PLAIN_LINE_ATTR;

constexpr int FRAGMENT_COUNT = 30;
constexpr int FRAGMENT_SIZE = 11;

// Keyword fragments in search order; the first one found in a line decides
// its colour. Rows are NUL-padded; an 11-character fragment fills its row
// with no NUL at all.
constexpr char fragments[FRAGMENT_COUNT][FRAGMENT_SIZE] = {
    "*******",
    "* NEW",
    "VOVI.EXE",
    ") (",
    "e Le",
    "ge Ki:",
    "Attempted",
    {')', ' ', 'n', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd'},
    {'o', 'r', 't', 'e', 'd', ' ', 'u', 's', 'i', 'n', 'g'},
    "not avail",
    "(D)",
    "not reg",
    "ss De",
    "Keyboard",
    "d Failure",
    "Comment",
    "Completed",
    "aged",
    "or CHAT",
    "Opened D",
    "uplica",
    "orry",
    "nsuffic",
    "Scheduled",
    "arrier",
    "xceeded",
    "nld:",
    "ence Jo",
    "etin Read",
    "tch Upld:",
};

// The text attribute of each fragment row.
static const std::uint16_t colours[FRAGMENT_COUNT] = {
    0x06, 0x0D, 0x02, 0x0B, 0x09, 0x04, 0x0C, 0x0C, 0x0C, 0x0C,
    0x0E, 0x0C, 0x0C, 0x09, 0x0C, 0x0E, 0x0F, 0x0E, 0x0A, 0x0A,
    0x0A, 0x04, 0x04, 0x0F, 0x0C, 0x05, 0x0E, 0x02, 0x03, 0x0F,
};

namespace {

// The length of each fragment, up to its row's first NUL.
constexpr auto fragment_lengths = [] {
  std::array<std::uint8_t, FRAGMENT_COUNT> lengths{};
  for (int row = 0; row < FRAGMENT_COUNT; ++row) {
    std::uint8_t n = 0;
    while (n < FRAGMENT_SIZE && fragments[row][n] != '\0') ++n;
    lengths[static_cast<std::size_t>(row)] = n;
  }
  return lengths;
}();
static_assert(std::find(fragment_lengths.begin(), fragment_lengths.end(), 0) == fragment_lengths.end(),
              "a fragment is never empty");

std::string_view fragment(int row) {
  return {fragments[row], fragment_lengths[static_cast<std::size_t>(row)]};
}

}  // namespace

std::uint16_t color_of_line() {
  line_attr = PLAIN_LINE_ATTR;
  // A slot outside the table holds no line.
  if (color_line < 0 || color_line >= line_capacity) return line_attr;

  const char* slot = line_table[color_line];
  const std::string_view line(slot, strnlen(slot, RECORD_SIZE));
  // Which bytes the line holds: a fragment with a byte that is not among
  // them is not in the line, and is not searched for.
  bool holds[256] = {};
  for (const char byte : line) holds[static_cast<unsigned char>(byte)] = true;
  const auto held = [&holds](char byte) { return holds[static_cast<unsigned char>(byte)]; };
  for (int row = 0; row < FRAGMENT_COUNT; ++row) {
    const std::string_view wanted = fragment(row);
    if (!std::all_of(wanted.begin(), wanted.end(), held)) continue;
    if (line.find(wanted) != std::string_view::npos) {
      line_attr = colours[row];
      break;
    }
  }
  return line_attr;
}
