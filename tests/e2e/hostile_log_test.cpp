// Bytes of the log are data: escape sequences, C0 and C1 controls, bytes from 0x80 up and
// broken UTF-8 in a line's text each show as their CP437 glyph in a cell of their own, and
// none reaches the terminal as control.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

std::string every_c0_byte() {
  std::string bytes = "C0: ";
  for (char b = 0x01; b < 0x20; ++b) {
    if (b != '\r' && b != 0x1A) bytes += b;  // CR is dropped on reading, Ctrl-Z ends the data
  }
  return bytes + " end";
}

std::string with_last_column(std::string_view head, char last) {
  std::string text(head);
  text.resize(61, ' ');
  return text + last;
}

struct HostileLine {
  const char* what;
  std::string record_text;  // as written to the log
  std::string shown;        // the line as the view shows it
};

// Newest first, as on the screen.
std::vector<HostileLine> hostile_lines() {
  auto same = [](const char* what, std::string text) { return HostileLine{what, text, text}; };
  std::string cr_shown = "CR inside the record";
  cr_shown.resize(61, ' ');
  return {
      same("clear screen, cursor home", "clear: \x1b[2J home: \x1b[H end"),
      same("window titles", "title: \x1b]0;title\x07 and \x1b]2;other\x1b\\ end"),
      same("screen and cursor modes", "alt screen off: \x1b[?1049l cursor on: \x1b[?25h end"),
      same("tab, BEL and other C0", "tab\there bel\x07 bs\x08 vt\x0b ff\x0c so\x0e si\x0f del\x7f end"),
      // The CR is dropped on reading; the record's own LF becomes the line's last character.
      {"a CR inside the record", "CR inside\r the record", cr_shown + "\n"},
      same("8-bit CSI, OSC and NEL", "8-bit CSI: \x9b" "2J OSC: \x9d" "0;x\x07 NEL: \x85 end"),
      same("bytes from 0x80 up", "high: \x80\x81\xb3\xc4\xdb\xe8\xfe\xff end"),
      same("invalid UTF-8", "bad UTF-8: \xc3\x28 \xe2\x82 \xf0\x9f\x98 \xed\xa0\x80 \xc0\xaf end"),
      same("valid UTF-8, two glyphs a character", "UTF-8: \xc3\xa9 \xe2\x94\x80 end"),
      same("every C0 byte", every_c0_byte()),
      same("ESC in the last column", with_last_column("ESC in the last column", '\x1b')),
  };
}

class HostileLogTest : public ViewerTest {};

TEST_P(HostileLogTest, EveryByteIsAGlyphInItsOwnCell) {
  const std::vector<HostileLine> hostile = hostile_lines();
  std::string bytes;
  const int older = 21 - static_cast<int>(hostile.size());  // enough for the view to wait for keys
  for (const std::string& line : caller_lines(older)) bytes += caller_record(line);
  for (auto line = hostile.rbegin(); line != hostile.rend(); ++line) bytes += caller_record(line->record_text);
  const auto log = write_log("CALLER", bytes);

  // The frame, and the hostile lines from the top row on with the view `down` lines down
  // from the newest page (the older lines below them are not checked).
  const auto view_moved = [&](std::size_t down) {
    ScreenExpectation want = expected_frame();
    for (std::size_t i = down; i < hostile.size(); ++i) {
      std::string shown = hostile[i].shown;
      shown.resize(62, ' ');
      const int row = LOG_INTERIOR.top + static_cast<int>(i - down);
      want.cell(row, LOG_INTERIOR.left, ' ', ANY_ATTR)
          .text(row, LOG_INTERIOR.left + 1, shown, ANY_ATTR)
          .cell(row, LOG_INTERIOR.right, ' ', ANY_ATTR);
    }
    return want;
  };
  const ScreenExpectation want = view_moved(0);
  const ScreenExpectation one_down = view_moved(1);
  const ScreenExpectation oldest_page = view_moved(2);  // 21 lines: the oldest page starts 2 down
  PtySession run(viewer(), {.args = {log.string()}});
  auto check_screen = [&](const char* when) {
    SCOPED_TRACE(when);
    for (std::size_t i = 0; i < hostile.size(); ++i) {
      SCOPED_TRACE(hostile[i].what);
      ScreenExpectation row_only = want;
      row_only.ignore({0, 0, LOG_INTERIOR.top + static_cast<int>(i) - 1, SCREEN_COLS - 1})
          .ignore({LOG_INTERIOR.top + static_cast<int>(i) + 1, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1});
      EXPECT_TRUE(screen_matches(run.screen(), row_only));
    }
    EXPECT_TRUE(screen_matches(run.screen(), want)) << "the frame and the other rows";
    EXPECT_EQ(run.screen().title(), "") << "the window title was set";
    EXPECT_EQ(run.screen().bells(), 0) << "the terminal rang";
    EXPECT_TRUE(run.screen().alt_screen()) << "the alternate screen was left";
    EXPECT_FALSE(run.screen().cursor_visible()) << "the cursor was shown";
  };

  run.wait_until([&] { return want.matches(run.screen()); });
  check_screen("first page");

  // The lines again through the one-row scrolls and through the full redraws.
  // Each key's own picture is seen before the next key goes.
  run.send("\x1b[B");
  EXPECT_TRUE(run.wait_until([&] { return one_down.matches(run.screen()); }))
      << screen_matches(run.screen(), one_down).message();
  run.send("\x1b[A");
  run.wait_until([&] { return want.matches(run.screen()); });
  check_screen("after Down and Up");
  run.send("\x1b[F");
  EXPECT_TRUE(run.wait_until([&] { return oldest_page.matches(run.screen()); }))
      << screen_matches(run.screen(), oldest_page).message();
  run.send("\x1b[H");
  run.wait_until([&] { return want.matches(run.screen()); });
  check_screen("after End and Home");

  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
  EXPECT_EQ(run.screen().title(), "");
}

INSTANTIATE_TEST_SUITE_P(Viewers, HostileLogTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
