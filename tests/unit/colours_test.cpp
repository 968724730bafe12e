#include "colours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "attributes.h"
#include "xterm_entry.h"

namespace {

using term::AnsiColours;
using term::ansi_colours;

TEST(Colours, PcAttributesInAnsiColours) {
  const std::pair<std::uint8_t, AnsiColours> cases[] = {
      {0x07, {7, 0, false}},    // light grey on black: a blank screen
      {0x1F, {15, 4, false}},   // white on blue
      {0x4E, {11, 1, false}},   // yellow on red
      {0xCE, {11, 1, true}},    // blinking yellow on red
      {0x31, {4, 6, false}},    // blue on cyan
      {0x09, {12, 0, false}},   // light blue
      {0x0B, {14, 0, false}},   // light cyan
      {0x0C, {9, 0, false}},    // light red
      {0x06, {3, 0, false}},    // brown
      {0x68, {8, 3, false}},    // dark grey on brown
      {0x70, {0, 7, false}},    // black on light grey
      {0xFF, {15, 7, true}},
  };
  for (const auto& [attr, expected] : cases) {
    EXPECT_EQ(ansi_colours(attr), expected) << std::hex << int{attr};
  }
}

TEST(Colours, EveryPcColourHasItsOwnAnsiColourInTheSameHalf) {
  std::set<int> seen;
  for (int pc = 0; pc < 16; ++pc) {
    const int ansi = term::ansi_colour(pc);
    EXPECT_EQ(ansi & 8, pc & 8) << pc;
    seen.insert(ansi);
  }
  EXPECT_EQ(seen.size(), 16u);
}

// Pieces of a pen change go in one "ESC [ a ; b m" only where each of that change is a plain
// one: a padded blink goes as it is, and the bold and colours of other changes still merge.
TEST(Colours, PenChangesMergeOnlyPlainSelectGraphicPieces) {
  term::Capabilities caps = xterm();
  caps.blink = "\x1b[5m$<2>";
  const term::Attributes attributes(caps);
  const auto change = [&](std::uint8_t from, std::uint8_t to) {
    std::string out;
    attributes.change(out, attributes.look_of(from), attributes.look_of(to));
    return out;
  };
  EXPECT_EQ(change(0x07, 0x1E), "\x1b[93;44m");                  // yellow on blue
  EXPECT_EQ(change(0x1E, 0x9E), "\x1b[5m$<2>");                  // the same, blinking
  EXPECT_EQ(change(0x07, 0xCE), "\x1b[5m$<2>\x1b[93m\x1b[41m");  // blinking yellow on red
}

}  // namespace
