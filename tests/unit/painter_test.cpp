// The painter's bytes fed into a terminal emulator: after every picture the emulator's cells
// are the model's, on terminals that offer much (xterm, margins that it wraps at, a repeat that
// may fill the last column too) and little (no back-colour erase, no erase, no repeat, no
// scroll region, no colours, no hiding the cursor), with the terminal's own colours told apart
// from grey on black; and a one-row step of the log window sends the new row alone.
#include "painter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarnwick/kit/screen.h"
#include "capabilities.h"
#include "parameters.h"
#include "xterm_entry.h"
#include "vterm_screen.h"

namespace {

using term::Capabilities;

// As xterm, but erasing in the terminal's own colours whatever the pen.
Capabilities xterm_without_bce() {
  Capabilities c = xterm();
  c.bce = false;
  return c;
}

// Eight colours, no back-colour erase, no erase of characters, no repeat: as screen.
Capabilities screen_like() {
  Capabilities c = xterm();
  c.colours = 8;
  c.bce = false;
  c.ech.clear();
  c.rep.clear();
  c.hpa.clear();
  c.cuu1 = "\x1bM";
  c.setaf = "\x1b[3%p1%dm";
  c.setab = "\x1b[4%p1%dm";
  c.sgr0 = "\x1b[m\x0f";
  c.smacs = "\x0e";
  c.rmacs = "\x0f";
  return c;
}

// No colours, no hiding the cursor, no scroll region, padding in its strings: as a vt100
// without its region.
Capabilities plain() {
  Capabilities c;
  c.am = c.xenl = c.msgr = true;
  c.clear = "\x1b[H\x1b[J";
  c.el = "\x1b[K";
  c.cr = "\r";
  c.cud1 = "\n";
  c.cuu1 = "\x1b[A";
  c.cub1 = "\b";
  c.cuf1 = "\x1b[C";
  c.home = "\x1b[H";
  c.ind = "\n";
  c.ri = "\x1bM";
  c.sgr0 = "\x1b[m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.rev = "\x1b[7m";
  c.cup = "\x1b[%i%p1%d;%p2%dH$<5>";
  c.cub = "\x1b[%p1%dD";
  c.cuf = "\x1b[%p1%dC";
  return c;
}

struct Terminal {
  const char* name;
  Capabilities caps;
  bool margins;  // the terminal said it has left and right margins
  bool repeats = false;  // it showed at start that it repeats as the entry says
  bool repeat_fills_last_column = false;  // ... and one that stops one short fills that column too
};

// What the emulator must show for a model cell on a terminal of that kind.
struct Expected {
  int ch;
  std::uint8_t attr;
};
Expected expected(const kit::Cell& cell, const term::Attributes& attributes) {
  const int ch = cell.ch == 0 ? ' ' : cell.ch;
  if (attributes.mode() != term::ColourMode::none) return {ch, cell.attr};
  return {ch, static_cast<std::uint8_t>(((cell.attr & 0x70) != 0 ? 0x70 : 0x07) | (cell.attr & 0x80))};
}

void PrintTo(const Terminal& t, std::ostream* os) { *os << t.name; }

class PainterTest : public testing::TestWithParam<Terminal> {
 protected:
  static void SetUpTestSuite() { std::setlocale(LC_ALL, "C.UTF-8"); }

  PainterTest()
      : caps_(GetParam().caps),
        glyphs_("UTF-8", caps_.acsc),
        attributes_(caps_),
        painter_(caps_, glyphs_, attributes_) {
    painter_.use_margins(GetParam().margins);
    painter_.use_repeat(GetParam().repeats);
    vterm_.repeat_fills_last_column(GetParam().repeat_fills_last_column);
    shown_.forget(term::Row{kit::SCREEN_ROWS}, term::Col{kit::SCREEN_COLS});
    // An entry without back-colour erase is taken at its word.
    vterm_.erase_in_own_colours(!caps_.bce);
  }

  // A terminal of another size, before the first picture.
  void resize(int rows, int cols) {
    shown_.forget(term::Row{rows}, term::Col{cols});
    vterm_.resize(rows, cols);
  }

  // Paints `model` and settles the terminal, as before a wait for a key, and returns the bytes
  // it took.
  std::string show(const kit::Screen& model) {
    std::string out;
    term::Target target;
    term::make_target(target, model, term::Row{vterm_.rows()}, term::Col{vterm_.cols()}, glyphs_, attributes_);
    painter_.paint(shown_, target, out);
    painter_.settle(shown_, target, out);
    vterm_.feed(out);
    return out;
  }

  // Paints `model` as the presenter does, from what changed since the model last painted this
  // way, and returns the bytes it took; settles the terminal after it unless told it is one
  // step of several.
  enum class Then { settle, go_on };
  std::string show_changes(const kit::Screen& model, Then then = Then::settle) {
    std::string out;
    term::make_target(kept_target_, model, term::Row{vterm_.rows()}, term::Col{vterm_.cols()}, glyphs_, attributes_,
                      have_record_ ? &record_ : nullptr);
    if (!have_record_) record_ = model;
    have_record_ = true;
    painter_.paint(shown_, kept_target_, out);
    if (then == Then::settle) painter_.settle(shown_, kept_target_, out);
    vterm_.feed(out);
    return out;
  }

  // Every cell of the terminal: the model's where it stands, blanks in the terminal's own
  // colours around it. With colours, the model's grey on black is explicit, as it must be on a
  // terminal with a light background.
  ::testing::AssertionResult shows(const kit::Screen& model) const {
    const term::Place at = term::place_model(term::Row{vterm_.rows()}, term::Col{vterm_.cols()});
    const bool colours = attributes_.mode() != term::ColourMode::none;
    for (int row = 0; row < vterm_.rows(); ++row) {
      for (int col = 0; col < vterm_.cols(); ++col) {
        const int r = row - at.row.n, c = col - at.col.n;
        const bool inside = r >= 0 && c >= 0 && r < kit::SCREEN_ROWS && c < kit::SCREEN_COLS;
        const Expected want = inside ? expected(model.at(r, c), attributes_) : Expected{' ', 0x07};
        const bool own_colours = !inside || !colours;
        const e2e::Cell got = vterm_.cell(row, col);
        if (got.ch != want.ch || got.attr != want.attr || got.default_fg != own_colours ||
            got.default_bg != own_colours) {
          return ::testing::AssertionFailure()
                 << "row " << row << " col " << col << ": got " << got.ch << "/" << int{got.attr}
                 << (got.default_fg ? " own fg" : "") << (got.default_bg ? " own bg" : "") << ", want " << want.ch
                 << "/" << int{want.attr} << (own_colours ? " in the terminal's own colours" : "") << "\n"
                 << vterm_.dump();
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  Capabilities caps_;
  term::GlyphTable glyphs_;
  term::Attributes attributes_;
  term::Painter painter_;
  term::Shown shown_;
  e2e::VtermScreen vterm_;
  term::Target kept_target_;
  kit::Screen record_;
  bool have_record_ = false;
};

void fill(kit::Screen& s, int top, int left, int bottom, int right, std::uint8_t ch, std::uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) s.at(r, c) = {ch, attr};
}

void text(kit::Screen& s, int row, int col, const std::string& t, std::uint8_t attr) {
  for (std::size_t i = 0; i < t.size(); ++i) s.at(row, col + static_cast<int>(i)) = {static_cast<std::uint8_t>(t[i]), attr};
}

// The viewer's frame: a double box in white on blue, a single box in blue on grey with its
// shadow, and the log window's 19 rows.
kit::Screen frame() {
  kit::Screen s;
  kit::blank_screen(s);
  fill(s, 0, 0, 24, 79, ' ', 0x1F);
  fill(s, 0, 1, 0, 78, 0xCD, 0x1F);
  fill(s, 24, 1, 24, 78, 0xCD, 0x1F);
  fill(s, 1, 0, 23, 0, 0xBA, 0x1F);
  fill(s, 1, 79, 23, 79, 0xBA, 0x1F);
  s.at(0, 0) = {0xC9, 0x1F};
  s.at(0, 79) = {0xBB, 0x1F};
  s.at(24, 0) = {0xC8, 0x1F};
  s.at(24, 79) = {0xBC, 0x1F};
  text(s, 0, 11, " -=- Title -=- ", 0x1E);
  fill(s, 2, 7, 22, 72, ' ', 0x71);
  fill(s, 2, 8, 2, 71, 0xC4, 0x71);
  fill(s, 22, 8, 22, 71, 0xC4, 0x71);
  fill(s, 3, 7, 21, 7, 0xB3, 0x71);
  fill(s, 3, 72, 21, 72, 0xB3, 0x71);
  s.at(2, 7) = {0xDA, 0x71};
  s.at(2, 72) = {0xBF, 0x71};
  s.at(22, 7) = {0xC0, 0x71};
  s.at(22, 72) = {0xD9, 0x71};
  fill(s, 3, 8, 21, 71, ' ', 0x0F);
  fill(s, 3, 73, 22, 74, ' ', 0x08);
  fill(s, 23, 9, 23, 74, ' ', 0x08);
  text(s, 22, 32, " ALT-H = HELP ", 0xCE);  // blinking, as a test of it
  s.cursor_shape = kit::CursorShape::hidden;
  return s;
}

// Lines 90 and 91, 80 and 81, ... are alike: two separators of a log in a row.
bool separator(int n) { return n % 10 < 2; }

std::string line_text(int n) {
  if (separator(n)) return std::string(62, '*');
  std::string t = "Line " + std::to_string(n) + " of the log, " + std::string(static_cast<std::size_t>(n % 30), '*');
  t.resize(62, ' ');
  return t;
}

// The log window showing lines from `newest` down, each in a colour of its own.
void show_lines(kit::Screen& s, int newest) {
  for (int row = 0; row < 19; ++row) {
    const int n = newest - row;
    const auto attr = static_cast<std::uint8_t>(separator(n) ? 0x06 : 1 + n % 15);
    s.at(3 + row, 8) = {' ', attr};
    text(s, 3 + row, 9, line_text(n), attr);
  }
}

TEST_P(PainterTest, EveryPictureIsOnTheTerminalCellForCell) {
  kit::Screen s;
  kit::blank_screen(s);
  show(s);
  ASSERT_TRUE(shows(s)) << "a blank screen";

  s = frame();
  show(s);
  ASSERT_TRUE(shows(s)) << "the frame";

  for (int newest = 100; newest > 60; --newest) {
    show_lines(s, newest);
    show(s);
    ASSERT_TRUE(shows(s)) << "one row down, newest line " << newest;
  }
  for (int newest = 62; newest < 80; ++newest) {
    show_lines(s, newest);
    show(s);
    ASSERT_TRUE(shows(s)) << "one row up, newest line " << newest;
  }

  // Along a row past the right margin that the steps left set, a move that sends cells
  // again would wrap at it.
  fill(s, 10, 60, 10, 76, 'o', 0x1F);
  show(s);
  s.at(10, 69) = s.at(10, 72) = {'#', 0x1F};
  show(s);
  ASSERT_TRUE(shows(s)) << "a move along a row past the right margin";
  // A run of one glyph that ends one short of the last column, then the last column.
  fill(s, 12, 60, 12, 78, 'x', 0x1E);
  s.at(12, 79) = {'|', 0x1E};
  show(s);
  ASSERT_TRUE(shows(s)) << "a run up to the last column but one";

  // Glyphs, blanks and attributes anywhere, the last column and the last cell included; every
  // fourth picture changes a few places alone, which go out in whichever order is shortest.
  std::mt19937 random(1990);
  for (int picture = 0; picture < 40; ++picture) {
    const int places = picture % 4 == 3 ? 3 : 60;
    for (int i = 0; i < places; ++i) {
      const int row = static_cast<int>(random() % kit::SCREEN_ROWS);
      const int col = static_cast<int>(random() % kit::SCREEN_COLS);
      const int length = 1 + static_cast<int>(random() % 12);
      const auto ch = static_cast<std::uint8_t>(random() % 3 == 0 ? ' ' : random() % 256);
      const auto attr = static_cast<std::uint8_t>(random() % 256);
      for (int c = col; c < std::min(kit::SCREEN_COLS, col + length); ++c) s.at(row, c) = {ch, attr};
    }
    s.cursor_shape = picture % 3 == 0 ? kit::CursorShape::normal : kit::CursorShape::hidden;
    s.cursor_row = static_cast<int>(random() % kit::SCREEN_ROWS);
    s.cursor_col = static_cast<int>(random() % kit::SCREEN_COLS);
    show(s);
    ASSERT_TRUE(shows(s)) << "random picture " << picture;
    if (s.cursor_shape == kit::CursorShape::normal) {
      EXPECT_EQ(vterm_.cursor(), std::make_pair(s.cursor_row, s.cursor_col)) << "random picture " << picture;
    }
  }
}

// Around a centred picture the terminal keeps its own colours, though the clear that starts
// it may fill with the model's grey on black, the commonest blank.
TEST_P(PainterTest, AroundThePictureTheTerminalKeepsItsOwnColours) {
  resize(kit::SCREEN_ROWS + 2, kit::SCREEN_COLS + 4);
  kit::Screen s;
  kit::blank_screen(s);
  show(s);
  ASSERT_TRUE(shows(s)) << "a blank screen";

  s = frame();
  show(s);
  ASSERT_TRUE(shows(s)) << "the frame";
  for (int newest = 100; newest > 95; --newest) {
    show_lines(s, newest);
    show(s);
    ASSERT_TRUE(shows(s)) << "one row down, newest line " << newest;
  }
}

TEST_P(PainterTest, AOneRowStepSendsTheNewRowAlone) {
  kit::Screen s = frame();
  // Two separators in a row are on the screen, and stay alike through the step.
  show_lines(s, 101);
  show(s);
  show_lines(s, 100);
  const std::string step = show(s);
  ASSERT_TRUE(shows(s));
  if (GetParam().caps.csr.empty()) return;  // the rows are drawn again, as far as they differ
  EXPECT_NE(step.find("Line 82 of the log"), std::string::npos) << "the new row";
  for (int n = 83; n <= 100; ++n) {
    if (separator(n)) continue;
    EXPECT_EQ(step.find(line_text(n).substr(0, 8)), std::string::npos) << "line " << n << " sent again";
  }
  // Once the region is set, a step is the move, the index and the row: its 62 glyphs, repeated
  // or one by one (a terminal may lack the repeat), then the pen reset and the cursor parked
  // before the wait, well short of two rows.
  show_lines(s, 99);
  const std::string next = show(s);
  ASSERT_TRUE(shows(s));
  EXPECT_LT(next.size(), GetParam().margins ? 100u : 200u) << "about one row";
}

// Counted in bytes: the same picture again sends nothing, whatever the cursor does.
TEST_P(PainterTest, TheSamePictureAgainSendsNothing) {
  kit::Screen s = frame();
  show_lines(s, 100);
  show(s);
  EXPECT_EQ(show(s), "") << "with the cursor hidden";
  s.cursor_shape = kit::CursorShape::normal;
  s.cursor_row = 3;
  s.cursor_col = 9;
  show(s);
  EXPECT_EQ(show(s), "") << "with the cursor shown";
  ASSERT_TRUE(shows(s));
}

// A row whose cells of one look changed at both ends may go out from its last column, the
// carriage return then taking the cursor to the start: whichever order is sent, the record
// must know where it left the cursor and the pen, which the next pictures start from.
TEST_P(PainterTest, CellsChangedAtBothEndsOfARowLeaveTheCursorWhereTheRecordSays) {
  struct Case {
    const char* what;
    int left_to, right_from;  // the cells of the row changed: 0..left_to and right_from..79
  };
  for (const Case& c : {Case{"a side each", 0, 79}, Case{"a border and blanks each", 6, 75},
                        Case{"wider at the start", 20, 78}}) {
    SCOPED_TRACE(c.what);
    kit::Screen s = frame();
    show_changes(s);
    fill(s, 12, 0, 12, c.left_to, 'x', 0x4E);
    fill(s, 12, c.right_from, 12, 79, 'y', 0x4E);
    show_changes(s, Then::go_on);
    ASSERT_TRUE(shows(s));
    // From wherever the cursor was left, without a move of the cursor's own.
    s.at(12, c.left_to + 1) = {'z', 0x4E};
    s.at(13, c.left_to + 1) = {'w', 0x2F};
    s.at(12, c.right_from - 1) = {'v', 0x4E};
    show_changes(s, Then::go_on);
    ASSERT_TRUE(shows(s));
    have_record_ = false;
    shown_.forget(term::Row{kit::SCREEN_ROWS}, term::Col{kit::SCREEN_COLS});
  }
}

// Two blanks that changed far apart among blanks shown already go out as one erase from the
// first to the last: the erase costs the same however far it goes, a move between them more.
TEST_P(PainterTest, BlanksChangedFarApartAmongBlanksGoOutAsOneErase) {
  if (!GetParam().caps.bce || GetParam().caps.ech.empty()) return;  // blanks are sent one by one
  kit::Screen s = frame();
  s.at(12, 10) = {'x', 0x0F};
  s.at(12, 60) = {'y', 0x0F};
  show_changes(s);
  s.at(12, 10) = {' ', 0x0F};
  s.at(12, 60) = {' ', 0x0F};
  const std::string step = show_changes(s);
  ASSERT_TRUE(shows(s));
  EXPECT_NE(step.find("\x1b[51X"), std::string::npos) << testing::PrintToString(step);
}

// Blanks to the end of a row, as many as the erase of the rest of the line has bytes: the
// erase goes out, as it does where it ties with the spaces.
TEST_P(PainterTest, AsFewBlanksAtARowsEndAsTheEraseTakesGoOutAsTheErase) {
  if (!GetParam().caps.bce) return;  // the erase leaves the terminal's own colours
  kit::Screen s = frame();
  fill(s, 12, 77, 12, 79, 'x', 0x1F);
  show_changes(s);
  fill(s, 12, 77, 12, 79, ' ', 0x1F);
  const std::string step = show_changes(s);
  ASSERT_TRUE(shows(s));
  ASSERT_EQ(caps_.el.size(), 3u);
  EXPECT_NE(step.find(caps_.el), std::string::npos) << testing::PrintToString(step);
}

// A blank that changed, blanks shown already after it, and far along them a glyph that changed
// too: the cells passed over as shown already end at the glyph, which is painted.
TEST_P(PainterTest, AGlyphFarAlongBlanksShownAlreadyIsPaintedToo) {
  kit::Screen s = frame();
  s.at(12, 10) = {'x', 0x0F};
  show(s);
  s.at(12, 10) = {' ', 0x0F};
  s.at(12, 40) = {'q', 0x0F};
  show(s);
  EXPECT_TRUE(shows(s));
}

// Counted in bytes: a one-row step sends one row's worth: each cell of the row that came in, a
// pen change wherever its look changes, and a little for the move to it, the index, the pen
// reset and the cursor parked before the wait. Neither the pen nor the cursor goes out for
// every cell.
TEST_P(PainterTest, AOneRowStepSendsOneRowsWorth) {
  if (GetParam().caps.csr.empty()) return;  // the rows are drawn again, as far as they differ
  constexpr std::size_t PEN_CHANGE = 12, AROUND_THE_ROW = 32;
  constexpr int BOTTOM = 21;
  // Lines unlike each other, so that the step moves every row of the window.
  const auto show_distinct_lines = [](kit::Screen& s, int newest) {
    for (int row = 0; row < 19; ++row) {
      const int n = newest - row;
      std::string t = "Line " + std::to_string(n) + " of the log, " + std::string(static_cast<std::size_t>(n % 30), '*');
      t.resize(62, ' ');
      const auto attr = static_cast<std::uint8_t>(1 + n % 15);
      s.at(3 + row, 8) = {' ', attr};
      text(s, 3 + row, 9, t, attr);
    }
  };
  kit::Screen s = frame();
  show_distinct_lines(s, 130);
  show(s);
  for (int newest = 129; newest > 100; --newest) {
    show_distinct_lines(s, newest);
    const std::string step = show(s);
    ASSERT_TRUE(shows(s));
    std::size_t worth = AROUND_THE_ROW;
    for (int col = 0; col < kit::SCREEN_COLS; ++col) {
      const kit::Cell& cell = s.at(BOTTOM, col);
      worth += glyphs_[cell.ch].size;
      if (col == 0 || cell.attr != s.at(BOTTOM, col - 1).attr) worth += PEN_CHANGE;
    }
    EXPECT_LE(step.size(), worth) << "newest line " << newest << ": " << testing::PrintToString(step);
  }
}

// A page is many one-row steps with no wait between them: each is on the terminal cell for
// cell, and the cursor's park and the pen's reset go out once, after the last. Then the
// terminal, left alone, has its own pen and the cursor where it waits.
TEST_P(PainterTest, APageOfStepsSettlesOnceAtTheEnd) {
  constexpr int STEPS = 18;
  const auto page = [&](int newest, Then then) {
    kit::Screen s = frame();
    show_lines(s, newest);
    show_changes(s);
    std::size_t bytes = 0;
    for (int step = 1; step <= STEPS; ++step) {
      show_lines(s, newest - step);
      ++s.row_moves;
      bytes += show_changes(s, then).size();
      if (!shows(s)) {
        ADD_FAILURE() << "step " << step << (then == Then::go_on ? " of a page" : " settled") << "\n" << shows(s).message();
        return bytes;
      }
    }
    if (then == Then::go_on) {
      std::string out;
      painter_.settle(shown_, kept_target_, out);
      vterm_.feed(out);
      bytes += out.size();
    }
    EXPECT_EQ(shown_.pen, term::DEFAULT_LOOK);
    if (!caps_.civis.empty()) EXPECT_EQ(vterm_.cursor(), std::make_pair(0, 0)) << "parked at the top left";
    else EXPECT_EQ(vterm_.cursor(), std::make_pair(kept_target_.park.row.n, kept_target_.park.col.n)) << "parked";
    return bytes;
  };
  const std::size_t settled_each = page(200, Then::settle);
  const std::size_t settled_once = page(150, Then::go_on);
  if (attributes_.mode() != term::ColourMode::none) {
    // The window's lines are in colours: each settle after a step would reset the pen.
    EXPECT_LE(settled_once + (STEPS - 1) * attributes_.reset().size(), settled_each);
  } else {
    EXPECT_LT(settled_once, settled_each);
  }
}

// Rows that moved one way or the other, older lines coming in at the bottom or newer at the
// top: after each step the terminal shows the model.
TEST_P(PainterTest, StepsEitherWayShowTheModel) {
  for (const int way : {-1, 1}) {
    kit::Screen s = frame();
    show_lines(s, 200);
    show_changes(s);
    for (int step = 1; step <= 3; ++step) {
      show_lines(s, 200 + way * step);
      ++s.row_moves;
      show_changes(s);
      ASSERT_TRUE(shows(s)) << (way < 0 ? "older" : "newer") << " lines, step " << step;
    }
  }
}

// Rows are looked for as moved only where the model says they moved; where it says nothing,
// the picture is still right, drawn cell by cell.
TEST_P(PainterTest, AStepTheModelNotesGoesOutAsAScroll) {
  kit::Screen s = frame();
  show_lines(s, 130);
  show_changes(s);
  show_lines(s, 129);
  ++s.row_moves;
  show_changes(s);  // sets the region
  show_lines(s, 128);
  ++s.row_moves;
  const std::string step = show_changes(s);
  ASSERT_TRUE(shows(s));
  show_lines(s, 127);
  const std::string unnoted = show_changes(s);
  ASSERT_TRUE(shows(s));
  if (GetParam().caps.csr.empty()) return;  // the rows are drawn again, as far as they differ
  EXPECT_LT(step.size(), GetParam().margins ? 100u : 200u) << "about one row";
  EXPECT_GT(unnoted.size(), 2 * step.size()) << "drawn again as far as the rows differ";
}

// An xterm whose box characters go through the line-drawing set, as in an ASCII locale.
class PainterLineDrawing : public testing::Test {
 protected:
  PainterLineDrawing()
      : previous_locale_(std::setlocale(LC_ALL, nullptr)),
        locale_(std::setlocale(LC_ALL, "C")),
        caps_(xterm()),
        glyphs_("ANSI_X3.4-1968", caps_.acsc),
        attributes_(caps_),
        painter_(caps_, glyphs_, attributes_) {
    shown_.forget(term::Row{kit::SCREEN_ROWS}, term::Col{kit::SCREEN_COLS});
  }
  ~PainterLineDrawing() override { std::setlocale(LC_ALL, previous_locale_.c_str()); }

  std::string paint(const kit::Screen& model) {
    term::Target target;
    term::make_target(target, model, shown_.rows, shown_.cols, glyphs_, attributes_);
    std::string out;
    painter_.paint(shown_, target, out);
    return out;
  }

  const std::string previous_locale_;  // given back at the end
  const char* locale_;
  const Capabilities caps_;
  const term::GlyphTable glyphs_;
  const term::Attributes attributes_;
  term::Painter painter_;
  term::Shown shown_;
};

// A blank after a box character costs the switch back as well: at the end of a row the erase
// of the line is then the shorter.
TEST_F(PainterLineDrawing, ABlankAfterABoxCharacterAtARowsEndGoesOutAsTheErase) {
  ASSERT_NE(locale_, nullptr);
  ASSERT_TRUE(glyphs_[0xC4].line_drawing);
  kit::Screen s = frame();
  paint(s);
  s.at(12, 78) = {0xC4, 0x1F};
  s.at(12, 79) = {' ', 0x1F};
  const std::string step = paint(s);
  EXPECT_NE(step.find(caps_.el), std::string::npos) << testing::PrintToString(step);
}

// Glyphs unlike their neighbours go out one after another, each in its set, up to the first of
// several alike, which go out together.
TEST_F(PainterLineDrawing, GlyphsInARowGoOutEachInItsSetAndAlikeOnesTogether) {
  ASSERT_NE(locale_, nullptr);
  kit::Screen s = frame();
  fill(s, 12, 10, 12, 40, 'x', 0x0F);
  paint(s);
  text(s, 12, 10, "a b", 0x0F);
  s.at(12, 13) = {0xC4, 0x0F};
  s.at(12, 14) = {'c', 0x0F};
  fill(s, 12, 15, 12, 40, ' ', 0x0F);
  const std::string step = paint(s);
  EXPECT_NE(step.find("a b\x1b(0q\x1b(Bc\x1b[26X"), std::string::npos) << testing::PrintToString(step);
}

INSTANTIATE_TEST_SUITE_P(Terminals, PainterTest,
                         testing::Values(Terminal{"xterm", xterm(), false}, Terminal{"xterm_with_margins", xterm(), true},
                                         Terminal{"xterm_whose_repeat_fills_the_last_column", xterm(), true, true, true},
                                         Terminal{"xterm_without_bce", xterm_without_bce(), false},
                                         Terminal{"screen", screen_like(), false}, Terminal{"plain", plain(), false}),
                         [](const testing::TestParamInfo<Terminal>& param_info) { return std::string(param_info.param.name); });

// The usual forms, put together without tiparm, and others that tiparm
// fills (conditions, arithmetic, characters, padding, termcap's order),
// each as tiparm makes it, the second time as the first.
TEST(ParamString, GivesWhatTiparmGives) {
  const char* templates[] = {
      "\x1b[%i%p1%d;%p2%dH", "\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%p1%dC", "\x1b[%i%p1%dG", "\x1b[%i%p1%d;%p2%dr",
      "\x1b[%p1%dX", "\x1b[3%p1%dm",
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "%p1%c\x1b[%p2%{1}%-%db",
      "\x1bY%p1%' '%+%c%p2%' '%+%c",
      "%?%p1%{3}%>%tbig%e%?%p1%{1}%=%tone%eother%;%;;%p2%d",
      "\x1b[%p1%d;%i%p1%d;%p2%dH",
      "\x1b[%p1%02dX",
      "\x1b[%p1%d$<2>X",
      "%d;%d",
  };
  const std::pair<int, int> parameters[] = {{0, 0}, {7, 9}, {8, 0}, {15, 1}, {24, 79}, {99, 199}, {99, 3}, {255, 3}};
  for (const char* t : templates) {
    const term::ParamString p(t);
    for (int round = 0; round < 2; ++round) {
      for (const auto& [a, b] : parameters) {
        const std::string expected = term::expand(t, a, b);
        EXPECT_EQ(p(a, b), expected) << testing::PrintToString(t) << " " << a << " " << b;
        EXPECT_EQ(p.length(a, b), expected.size()) << testing::PrintToString(t) << " " << a << " " << b;
        EXPECT_LE(p.shortest(), expected.size()) << testing::PrintToString(t) << " " << a << " " << b;
      }
    }
  }
  // The cursor address at the top left is as short as it gets.
  EXPECT_EQ(term::ParamString("\x1b[%i%p1%d;%p2%dH").shortest(), std::string_view("\x1b[1;1H").size());
}

// What the painter sends of a 256-colour entry and of a repeat, padding out.
TEST(ParamString, FillsTheColoursAndTheRepeatOfAnEntry) {
  const term::ParamString setaf("\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m");
  EXPECT_EQ(setaf(1), "\x1b[31m");
  EXPECT_EQ(setaf(9), "\x1b[91m");
  EXPECT_EQ(setaf(200), "\x1b[38;5;200m");
  const term::ParamString rep("%p1%c\x1b[%p2%{1}%-%db$<3>");
  EXPECT_EQ(rep('A', 5), "A\x1b[4b");
  EXPECT_EQ(rep('B', 12), "B\x1b[11b");
  EXPECT_EQ(rep.length('A', 5), std::string_view("A\x1b[4b").size());
}

}  // namespace

// A line that comes in at the top, as a followed log's newest does: the index goes where the
// line's text starts, and the blank beside the text in another foreground (the window's last
// column) follows the text with a change of the foreground alone, before the frame's sides.
TEST_P(PainterTest, ALineInAtTheTopStartsAtItsTextAndChangesThePenLittle) {
  if (std::string_view(GetParam().name) != "xterm") return;
  kit::Screen s = frame();
  show_lines(s, 101);
  show(s);
  show_lines(s, 102);
  show(s);  // sets the region
  show_lines(s, 103);
  const std::string step = show(s);
  ASSERT_TRUE(shows(s));
  const std::size_t index = step.find("\x1bM");
  EXPECT_EQ(step.find("\x1b[4;10H\x1bMLine 103 of the log"), index - 7) << testing::PrintToString(step);
  // The window's last column is bright white on black, the line yellow on black.
  const std::size_t beside = step.find("\x1b[97m "), sides = step.find("\x1b[34;47m");
  EXPECT_LT(beside, sides) << testing::PrintToString(step);
}

// A few cells in two looks, neither the pen's: the one the pen changes to more cheaply goes
// first, though the other comes first on the screen.
TEST_P(PainterTest, OfFewRunsTheLookNearestThePenGoesFirst) {
  if (attributes_.mode() == term::ColourMode::none) return;  // every look is one
  kit::Screen s = frame();
  show_changes(s);
  s.at(12, 20) = {'p', 0x1E};  // leaves the pen yellow on blue
  show_changes(s, Then::go_on);
  s.at(5, 20) = {'a', 0x4F};   // white on red: both colours change
  s.at(15, 20) = {'b', 0x1F};  // white on blue: the foreground alone
  const std::string step = show_changes(s, Then::go_on);
  ASSERT_TRUE(shows(s));
  EXPECT_LT(step.find('b'), step.find('a')) << testing::PrintToString(step);
}

// The clear leaves the blank of the most cells, however many stretches they lie in: here the
// rows of a window's blanks, not the many single blanks between letters below them.
TEST_P(PainterTest, TheClearLeavesTheBlankOfTheMostCells) {
  if (!GetParam().caps.bce) return;  // the clear leaves the terminal's own colours
  kit::Screen s;
  kit::blank_screen(s);
  fill(s, 0, 0, 19, 79, ' ', 0x1F);
  for (int col = 0; col < kit::SCREEN_COLS; ++col) fill(s, 20, col, 24, col, col % 2 == 0 ? 'x' : ' ', 0x4F);
  term::Target target;
  term::make_target(target, s, term::Row{vterm_.rows()}, term::Col{vterm_.cols()}, glyphs_, attributes_);
  std::string expected;
  attributes_.change(expected, term::UNKNOWN_LOOK, target.at(term::Row{0}, term::Col{0}).look);
  expected += caps_.clear;
  const std::string first = show(s);
  ASSERT_TRUE(shows(s));
  EXPECT_EQ(first.substr(0, expected.size()), expected) << testing::PrintToString(first);
}
