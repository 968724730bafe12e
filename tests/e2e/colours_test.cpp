// The first page of a log whose newest lines are the events a board writes, each row in the
// colour of its event: a blank in that colour, the line's 62 characters, and the last column
// left as the cleared window had it.
#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr std::uint8_t CLEARED = 0x0F;  // the loading notice is cleared away in white on black

struct ColouredLine {
  std::string text;
  std::uint8_t attr;
  const char* why;
};

// A text whose last characters are `tail`, ending in the record's 62nd character.
std::string ending_at_the_last_column(std::string_view head, std::string_view tail) {
  std::string text(head);
  text.resize(62 - tail.size(), ' ');
  return text + std::string(tail);
}

// Top row first: the newest line of the log.
const std::vector<ColouredLine>& first_page() {
  static const std::vector<ColouredLine> page = {
      {"09-18-90 (07:01)  CALLER 042 (Local) (G) SPRINGFIELD, IL", 0x0B, "a logon: ') ('"},
      {"      (D) FILE01.ZIP  Completed using Z  T/E=1  CPS=1877", 0x0E, "'(D)' before 'Completed'"},
      {"      (U) FILE02.ZIP  Completed using Z  T/E=1  CPS=1877", 0x0F, "'Completed' alone"},
      {"      Attempted FILE03.ZIP; Completed on the retry", 0x0C, "'Attempted' before 'Completed'"},
      {"      Comment left for the SYSOP *******", 0x06, "'*******' before 'Comment'"},
      {"      completed in lower case only", 0x07, "no fragment: case matters"},
      {"      Bulletin Read: 3", 0x03, "'etin Read'"},
      {"      Message Left for ALL", 0x09, "'e Le'"},
      {"      Carrier lost", 0x0C, "'arrier'"},
      {"      Time limit exceeded", 0x05, "'xceeded'"},
      {"      Sorry, that conference is closed", 0x04, "'orry'"},
      {"      Download (FILE09.ZIP) not found", 0x0C, "') not found'"},
      {"      * NEW USER *", 0x0D, "'* NEW'"},
      {"      Keyboard timeout", 0x09, "'Keyboard'"},
      {"", 0x07, "a line of blanks"},
      {"      Opened Door 1 (VOVI.EXE)", 0x02, "'VOVI.EXE' before 'Opened D'"},
      {"      Batch Upld: 2 files", 0x0F, "'tch Upld:'"},
      {"      Conference Joined: 2", 0x02, "'ence Jo'"},
      {ending_at_the_last_column("      Event", "Scheduled"), 0x0F, "'Scheduled' in the 62nd character"},
  };
  return page;
}

// Row i of the page: a blank and the text in the line's colour, the last column as cleared.
void expect_row(ScreenExpectation& want, std::size_t i) {
  const ColouredLine& line = first_page()[i];
  const int row = LOG_INTERIOR.top + static_cast<int>(i);
  std::string text = line.text;
  text.resize(62, ' ');
  want.cell(row, LOG_INTERIOR.left, ' ', line.attr)
      .text(row, LOG_INTERIOR.left + 1, text, line.attr)
      .cell(row, LOG_INTERIOR.right, ' ', CLEARED);
}

class ColoursTest : public ViewerTest {};

TEST_P(ColoursTest, EachRowInTheColourOfItsEvent) {
  // Two older lines, so that the view waits for keys with this page shown.
  std::string bytes = caller_record("09-18-90 (06:58) CALLER 040 Off Normally") +
                      caller_record("09-18-90 (06:59) CALLER 041 Off Normally");
  const auto& page = first_page();
  for (auto line = page.rbegin(); line != page.rend(); ++line) bytes += caller_record(line->text);
  const auto log = write_log("CALLER", bytes);

  ScreenExpectation want = expected_frame();
  for (std::size_t i = 0; i < page.size(); ++i) expect_row(want, i);

  PtySession run(viewer(), {.args = {log.string()}});
  run.wait_until([&] { return want.matches(run.screen()); });
  for (std::size_t i = 0; i < page.size(); ++i) {
    SCOPED_TRACE(page[i].why);
    ScreenExpectation row_only;
    expect_row(row_only, i);
    EXPECT_TRUE(screen_matches(run.screen(), row_only));
  }
  EXPECT_TRUE(screen_matches(run.screen(), want)) << "the whole screen";
  EXPECT_TRUE(run.running()) << describe(run.exit_status());
}

INSTANTIATE_TEST_SUITE_P(Viewers, ColoursTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e
