// The critical-error prompt: its box, its four answers, and the screen
// under it put back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tarnwick/log/load_log.h"
#include "tarnwick/ui/view.h"
#include "tarnwick/kit/critical.h"
#include "tarnwick/kit/keys.h"
#include "program_run.h"
#include "tarnwick/sys/faults.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole program on a temporary log of 30 records while chosen file operations fail, and
// answers the resulting prompt with scripted keys. A test sets the faults first, then runs, then
// looks at the exit status, the loaded table, the final screen and the pictures the display
// recorded on the way. The fault count decides whether a repeated operation succeeds.
class CriticalPromptTest : public ::testing::Test {
 protected:
  ProgramScript run;
  // The process id keeps test processes that run at the same time from sharing, and removing, one
  // another's log.
  fs::path log = fs::temp_directory_path() / ("tarnwick-prompt-" + std::to_string(getpid()));

  void SetUp() override {
    std::ofstream out(log, std::ios::binary);
    for (int i = 0; i < 30; ++i) {
      std::string text = "record " + std::to_string(i);
      // Padding to 62 characters makes each record exactly 64 bytes with its CR LF.
      text.resize(62, ' ');
      out << text << "\r\n";
    }
  }
  void TearDown() override { fs::remove(log); }

  // Fails the first `times` calls of `op` with EIO.
  void fail(sys::Op op, int times) {
    // The count lives in the lambda and drops only when the matching operation is asked for. With
    // `times` 1 the first call gets EIO and the retry gets 0, which lets it through.
    sys::set_fault_injector([op, left = times](sys::Op o) mutable {
      return o == op && left > 0 && left-- ? EIO : 0;
    });
  }

  int run_with(std::initializer_list<std::uint16_t> keys) {
    run.display.keys = keys;
    ProgramRun result = run_program({log.string()});
    output = result.output;
    return result.status;
  }

  // The picture shown while the prompt waited for its answer.
  const kit::Screen* prompt_picture() const {
    // Columns 30 to 49 are exactly the 20 characters of the title. The first match is returned,
    // and it points into the recorded pictures, so it must not outlive them.
    for (const kit::Screen& s : run.display.shown)
      if (row_text(s, 8, 30, 49) == "[DOS Critical Error]") return &s;
    return nullptr;
  }

  std::string output;
};

TEST_F(CriticalPromptTest, RetryRepeatsTheRead) {
  fail(sys::Op::read, 1);
  run_with({'r'});
  const kit::Screen* box = prompt_picture();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->at(8, 30).attr, 0x4F);
  EXPECT_EQ(box->at(12, 20).attr, 0x4F) << "white on red inside";
  EXPECT_NE(row_text(*box, 10, 15, 64).find("Read fault on the caller log"), std::string::npos)
      << "in the program's words";
  EXPECT_NE(row_text(*box, 13, 14, 65).find("[Abort]  [Retry]  [Ignore]  [Cancel]"), std::string::npos);
  EXPECT_EQ(std::string(line_table[0]).substr(0, 8), "record 0") << "nothing lost";
  EXPECT_EQ(std::string(line_table[29]).substr(0, 9), "record 29");
  EXPECT_EQ(cur_line, 10);
  EXPECT_EQ(kit::screen().at(8, 30).ch, ' ') << "the screen under the box is back";
}

TEST_F(CriticalPromptTest, CancelEndsTheLoadLikeTheEndOfTheFile) {
  fail(sys::Op::read, 1);
  // The x must leave the prompt waiting; the capital C then counts as Cancel, just as the small c
  // does in the open test.
  run_with({'x', 'C'});  // other keys do not answer
  EXPECT_EQ(line_table[0][0], '\0');
  EXPECT_EQ(num_lines, 30) << "the count stays; the view shows empty lines";
  EXPECT_EQ(cur_line, 10);
}

TEST_F(CriticalPromptTest, IgnoreGivesUpTheRecordAndGoesOn) {
  fail(sys::Op::read, 1);
  run_with({'i'});
  // This holds for a line of blanks and for an empty line alike.
  EXPECT_EQ(std::string(line_table[0]).find_first_not_of(' '), std::string::npos)
      << "a blank line where the record was lost";
  EXPECT_EQ(std::string(line_table[1]).substr(0, 8), "record 1");
}

TEST_F(CriticalPromptTest, AbortEndsAtOnceWithTheTerminalGivenBack) {
  fail(sys::Op::read, 1);
  EXPECT_EQ(run_with({'a'}), kit::ABORT_STATUS);
  EXPECT_EQ(run.display.ended, 1);
  EXPECT_EQ(kit::screen().cursor_shape, kit::CursorShape::hidden) << "the exit hook did not run";
}

TEST_F(CriticalPromptTest, BeforeTheViewTheBoxBorrowsTheTerminal) {
  // The fault hits the open, so the box has to begin the display itself and end it again before
  // the error message is printed.
  fail(sys::Op::open, 1);
  EXPECT_EQ(run_with({'c'}), 1);
  EXPECT_EQ(run.display.begun, 1);
  EXPECT_EQ(run.display.ended, 1);
  EXPECT_EQ(output.substr(0, 15), "Unable to open ");
  for (const kit::Cell& c : kit::screen().cells) ASSERT_EQ(c, kit::Cell{}) << "the box is gone";
}

}  // namespace
