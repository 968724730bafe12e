// The mover's bytes for one row down, in the same column or one back: the
// one-byte steps where they are cheapest, and the absolute moves where the
// entry's own steps cost more.
#include "moves.h"

#include <gtest/gtest.h>

#include <string>

#include "capabilities.h"
#include "glyphs.h"
#include "shown.h"
#include "xterm_entry.h"

namespace {

using term::Capabilities;
using term::Col;
using term::Row;

// A step down, or back, of its own longer than the absolute moves.
Capabilities dear_down() {
  Capabilities c = xterm();
  c.cud.clear();
  c.cud1 = "\x1b[B\x1b[B\x1b[A";
  return c;
}
Capabilities dear_back() {
  Capabilities c = xterm();
  c.cub.clear();
  c.cub1 = "\x1b[D\x1b[D\x1b[C";
  return c;
}

TEST(Mover, OneRowDownTakesTheCheapestWay) {
  struct Case {
    const char* name;
    Capabilities caps;
    int to_col;  // from row 5, column 10, to row 6
    std::string bytes;
  };
  const Case cases[] = {
      {"down", xterm(), 10, "\n"},
      {"down and back", xterm(), 9, "\n\b"},
      {"down by vpa", dear_down(), 10, "\x1b[7d"},
      {"down by vpa and back", dear_down(), 9, "\x1b[7d\b"},
      {"down, back by hpa", dear_back(), 9, "\n\x1b[10G"},
  };
  const term::GlyphTable glyphs("UTF-8", "");
  for (const Case& c : cases) {
    term::Mover mover(c.caps, glyphs);
    term::Shown shown;
    shown.forget(Row{25}, Col{80});
    shown.cursor = {Row{5}, Col{10}, true, false};
    std::string out;
    mover.move(out, shown, Row{6}, Col{c.to_col});
    EXPECT_EQ(out, c.bytes) << c.name;
    EXPECT_EQ(shown.cursor.row, Row{6}) << c.name;
    EXPECT_EQ(shown.cursor.col, Col{c.to_col}) << c.name;
  }
}

}  // namespace
