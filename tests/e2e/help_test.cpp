// Alt-H: the help text in the log window, closed by any key, and the screen put back cell for
// cell; the key that closes the help does nothing else.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr std::uint8_t HELP_BLANK = 0x0F;
constexpr std::uint8_t TEXT = 0x0B;
constexpr std::uint8_t KEY = 0x4E;
constexpr std::uint8_t PROMPT = 0x0A;

struct Segment {
  std::string_view text;
  std::uint8_t attr;
};
struct HelpRow {
  int row;  // in the log window
  std::vector<Segment> segments;
};

const std::vector<HelpRow>& help_rows() {
  static const std::vector<HelpRow> rows = {
      {8, {{"  Use your arrow up (", TEXT}, {"\x18", KEY}, {") and arrow down (", TEXT}, {"\x19", KEY},
           {") keys to scroll up ", TEXT}}},
      {9, {{"  and down through the log a line at a time.", TEXT}}},
      {11, {{"  Use your ", TEXT}, {"PgUp", KEY}, {" and ", TEXT}, {"PgDn", KEY},
            {" keys to page through the log.", TEXT}}},
      {13, {{"  Use your ", TEXT}, {"HOME", KEY}, {" and ", TEXT}, {"END", KEY},
            {" keys to go to the beginning or end.", TEXT}}},
      {15, {{"  ", TEXT}, {"ALT-H", KEY}, {" displays this screen, ", TEXT}, {"ALT-X", KEY},
            {" exits from the program.", TEXT}}},
      {18, {{"  Press any key to exit from help...", PROMPT}}},
  };
  return rows;
}

// The frame around it unchanged, the interior blank in white on black but for the key help;
// the four credit lines (rows 1, 3, 4, 5) are the program's own.
ScreenExpectation help_screen() {
  ScreenExpectation want = expected_frame();
  want.fill(LOG_INTERIOR, ' ', HELP_BLANK);
  for (const int credit_row : {1, 3, 4, 5}) {
    want.ignore({LOG_INTERIOR.top + credit_row, LOG_INTERIOR.left, LOG_INTERIOR.top + credit_row,
                 LOG_INTERIOR.right});
  }
  for (const HelpRow& help_row : help_rows()) {
    int col = LOG_INTERIOR.left;
    for (const Segment& segment : help_row.segments) {
      want.text(LOG_INTERIOR.top + help_row.row, col, segment.text, segment.attr);
      col += static_cast<int>(segment.text.size());
    }
  }
  return want;
}

class HelpTest : public ViewerTest {
 protected:
  void SetUp() override {
    log_ = write_log("CALLER", caller_log(RECORDS));
    lines_ = caller_lines(RECORDS);
  }

  ScreenExpectation view_at(int cur_line) const { return log_window_showing(lines_in_view(lines_, cur_line)); }

  // Opens the help and checks it; returns the screen from before.
  ScreenExpectation open_help(PtySession& run) const {
    const ScreenExpectation before = screen_as_it_is(run.screen());
    run.send("\x1bh");
    const ScreenExpectation help = help_screen();
    run.wait_until([&] { return help.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), help));
    return before;
  }

  static constexpr int RECORDS = 40;
  std::filesystem::path log_;
  std::vector<std::string> lines_;
};

TEST_P(HelpTest, AnyKeyPutsTheScreenBackCellForCell) {
  PtySession run(viewer(), {.args = {log_.string()}});
  // Away from the newest page, so that the restore cannot be a redraw of the first page.
  run.wait_until([&] { return view_at(20).matches(run.screen()); });
  run.send("\x1b[B\x1b[B\x1b[B");
  ASSERT_TRUE(run.wait_until([&] { return view_at(17).matches(run.screen()); }))
      << screen_matches(run.screen(), view_at(17)).message();

  const struct {
    const char* what;
    const char* key;
  } closing_keys[] = {{"a letter", "q"}, {"Enter", "\r"}, {"Down", "\x1b[B"}, {"PgUp", "\x1b[5~"},
                      {"End", "\x1b[F"}, {"Alt-H", "\x1bh"}, {"Alt-X", "\x1bx"},
                      // Nothing follows them: after a short quiet time the Esc is a key.
                      {"a lone Esc", "\x1b"}, {"Esc Esc", "\x1b\x1b"}};
  for (const auto& c : closing_keys) {
    SCOPED_TRACE(c.what);
    const ScreenExpectation before = open_help(run);
    run.send(c.key);
    run.wait_until([&] { return before.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), before)) << "the help was not closed";
    // Down and Up again: each shows only after the closing key has done all it does, and
    // from where the view stood, so a stray move of the closing key shows in their pictures.
    run.send("\x1b[B");
    run.wait_until([&] { return view_at(16).matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), view_at(16))) << "the help's key acted on the view";
    ASSERT_TRUE(run.running()) << "the help's key ended the run: " << describe(run.exit_status());
    run.send("\x1b[A");
    ASSERT_TRUE(run.wait_until([&] { return view_at(17).matches(run.screen()); }))
        << screen_matches(run.screen(), view_at(17)).message();
  }

  // The view goes on from where it stood.
  run.send("\x1b[B");
  run.wait_until([&] { return view_at(16).matches(run.screen()); });
  EXPECT_TRUE(screen_matches(run.screen(), view_at(16)));

  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit()) << "a second Alt-X did not end the run";
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

INSTANTIATE_TEST_SUITE_P(Viewers, HelpTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
