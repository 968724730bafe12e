// Loading the newest records of the caller log into the line table, run
// in-process against the screen model with the log window open.
#include "tarnwick/log/load_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarnwick/app/reset_program.h"
#include "tarnwick/app/startup.h"
#include "tarnwick/kit/screen.h"
#include "tarnwick/kit/window.h"
#include "scripted_display.h"
#include "tarnwick/sys/faults.h"
#include "tarnwick/sys/file.h"

namespace {

namespace fs = std::filesystem;

// Window cell (r, c) of the log window is screen cell (r + 3, c + 8).
constexpr int TOP = 3, LEFT = 8, ROWS = 19, COLS = 64;

std::string text_of(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// The 62 text bytes of record `i` of a generated log, blank-padded.
std::string text_of_record(int i) {
  char head[32];
  std::snprintf(head, sizeof head, "%05d caller", i);
  std::string text = head;
  // Padding to 62 makes each record exactly 64 bytes once its CR LF is on, which the offsets of
  // the form i * 64 in these tests rest on.
  text.resize(62, ' ');
  return text;
}

std::string record(const std::string& text) { return text + "\r\n"; }

std::string log_of(int first, int count) {
  std::string bytes;
  for (int i = first; i < first + count; ++i) bytes += record(text_of_record(i));
  return bytes;
}

std::vector<std::string> texts_of(int first, int count) {
  std::vector<std::string> texts;
  for (int i = first; i < first + count; ++i) texts.push_back(text_of_record(i));
  return texts;
}

std::string screen_text(const kit::Screen& s, int row, int left, int right) {
  std::string text;
  for (int c = left; c <= right; ++c) text += static_cast<char>(s.at(row, c).ch);
  return text;
}

bool all_in_attr(const kit::Screen& s, int row, int left, int right, std::uint8_t attr) {
  for (int c = left; c <= right; ++c)
    if (s.at(row, c).attr != attr) return false;
  return true;
}

// F_GETFD fails on a closed descriptor. The system may hand a freed number out again, so ask
// before anything else is opened.
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

class LoadLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program();
    // The border takes rows 2-22 and columns 7-72, which leaves the 19 by 64 cells inside that
    // TOP, LEFT, ROWS and COLS describe.
    kit::open_window(2, 7, 22, 72, 0x00, 0x71, 0x07);
    std::string pattern = (fs::temp_directory_path() / "tarnwick-load-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    reset_program();  // closes a log that a test left open
    fs::remove_all(dir_);
  }

  // Opens a log holding `bytes` as the start-up does and fixes num_lines.
  void open_log(const std::string& bytes) {
    const fs::path path = dir_ / "CALLER";
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before open_log_at takes its length.
    std::ofstream(path, std::ios::binary) << bytes;
    open_log_at(path);
  }
  void open_log_at(const fs::path& path) {
    log_fd = sys::file_open_shared(path.c_str());
    ASSERT_GE(log_fd, 0);
    const std::int64_t length = sys::file_length(log_fd);
    ASSERT_GE(length, 0);
    // num_lines is fixed from the length at this moment: 6,430 bytes give 100 lines, 1,000 records
    // give 700. Tests that alter the file or inject errors do so after this.
    num_lines = lines_to_load(length);
  }

  // Slots 0 .. k-1 hold `lines`, every later slot is an empty line; the
  // bytes behind each line's NUL are zeros.
  static void expect_table(const std::vector<std::string>& lines) {
    for (int slot = 0; slot < MAX_LINES; ++slot) {
      // Built with an explicit length so that bytes behind the first NUL take part in the
      // comparison.
      const std::string got(line_table[slot], RECORD_SIZE);
      std::string want = slot < static_cast<int>(lines.size()) ? lines[slot] : "";
      want.resize(RECORD_SIZE, '\0');
      if (got != want) {
        ADD_FAILURE() << "slot " << slot << ": \"" << got << "\" instead of \"" << want << "\"";
        return;
      }
    }
  }

  static void expect_interior_cleared() {
    const kit::Screen& s = kit::screen();
    for (int r = TOP; r < TOP + ROWS; ++r)
      for (int c = LEFT; c < LEFT + COLS; ++c)
        if (s.at(r, c) != kit::Cell{' ', 0x0F}) {
          ADD_FAILURE() << "cell " << r << "," << c << " not a blank in 0x0F";
          return;
        }
    EXPECT_EQ(kit::active_window()->row, 0);
    EXPECT_EQ(kit::active_window()->col, 0);
  }

  // The loading notice: window rows 8-10, columns 17-45 in 0xCE.
  static void expect_notice(const kit::Screen& s) {
    EXPECT_EQ(screen_text(s, 11, 25, 53), text_of(29, ' '));
    EXPECT_EQ(screen_text(s, 12, 25, 53), " Loading File... Please wait ");
    EXPECT_EQ(screen_text(s, 13, 25, 53), text_of(29, ' '));
    for (int row = 11; row <= 13; ++row) {
      EXPECT_TRUE(all_in_attr(s, row, 25, 53, 0xCE)) << "row " << row;
      EXPECT_EQ(s.at(row, 24).attr, 0x07) << "row " << row;
      EXPECT_EQ(s.at(row, 54).attr, 0x07) << "row " << row;
    }
  }

  fs::path dir_;
};

struct LoadCase {
  const char* name;
  std::string log;
  std::int32_t lines;                // num_lines taken from the length
  std::vector<std::string> table;    // the lines loaded, slot 0 first
};


// `texts` with slot `slot` replaced by `line`.
std::vector<std::string> with_slot(std::vector<std::string> texts, int slot, const std::string& line) {
  texts.at(static_cast<std::size_t>(slot)) = line;
  return texts;
}

// `bytes` with record `i` (64 bytes from the start) replaced.
std::string with_record(std::string bytes, int i, const std::string& rec) {
  // The replacement has to be 64 bytes itself, or the records after it would shift off their
  // 64-byte boundaries.
  bytes.replace(static_cast<std::size_t>(i) * 64, 64, rec);
  return bytes;
}

TEST_F(LoadLogTest, EveryRecordLoadsIntoItsOwnSlot) {
  const std::string r0 = text_of_record(0), r1 = text_of_record(1), r50 = text_of_record(50);
  std::string with_cr = r1;
  // Inserting the CR and dropping the last blank keeps the text at 62 bytes. Without the CR only
  // the first 61 characters of r1 are left, so the LF behind them lands in the 62nd place.
  with_cr.insert(5, "\r");
  with_cr.pop_back();
  std::string with_nul = r0;
  with_nul[20] = '\0';
  const std::string padded = "ABC" + text_of(59, ' ');
  // Record 1 with its last text byte, the 62nd, replaced by `byte`.
  const auto last_text_byte = [&r1](char byte) { return record(r1.substr(0, 61) + byte); };
  const std::string half_written = record(text_of_record(1000)).substr(0, 30);
  // A length that is no multiple of 64 is settled by how the file ends. 100 bytes ending in CR LF
  // hold one record at the end, and the odd 36 in front are dropped; 6,430 bytes ending inside a
  // record hold 100 records from the start, and the odd 30 behind are dropped.
  const LoadCase cases[] = {
      {"empty log", "", 0, {}},
      {"one record", log_of(0, 1), 1, texts_of(0, 1)},
      {"19 records", log_of(0, 19), 19, texts_of(0, 19)},
      {"20 records", log_of(0, 20), 20, texts_of(0, 20)},
      {"100 bytes ending in CR LF: the 36 leading bytes are skipped", text_of(36, 'J') + record(r0), 1, {r0}},
      {"1,000 records: the newest 700", log_of(0, 1000), 700, texts_of(300, 700)},
      {"exactly 700 records", log_of(0, 700), 700, texts_of(0, 700)},
      {"a record half written behind the last whole one is left out", log_of(0, 100) + half_written,
       100, texts_of(0, 100)},
      {"the newest 700 whole records in front of a half-written one", log_of(0, 1000) + half_written,
       700, texts_of(300, 700)},
      {"a Ctrl-Z that a copy put behind the last record is left out", log_of(0, 100) + "\x1a", 100,
       texts_of(0, 100)},
      {"Ctrl-Z at byte 10 of record 50 of 700 ends only that line",
       with_record(log_of(0, 700), 50, record(r50.substr(0, 10) + "\x1a" + r50.substr(11))), 700,
       with_slot(texts_of(0, 700), 50, r50.substr(0, 10))},
      {"Ctrl-Z at byte 0 of a record leaves its slot empty",
       with_record(log_of(0, 30), 12, record("\x1a" + text_of_record(12).substr(1))), 30,
       with_slot(texts_of(0, 30), 12, "")},
      {"CR where the LF belongs takes nothing from the next record",
       with_record(log_of(0, 30), 25, text_of_record(25) + "\r\r"), 30, texts_of(0, 30)},
      {"CR in the text: dropped, the LF becomes the 62nd character",
       log_of(0, 1) + record(with_cr) + log_of(2, 1), 3, {r0, r1.substr(0, 61) + "\n", text_of_record(2)}},
      {"NUL in the text ends the line", record(with_nul) + log_of(1, 1), 2, {r0.substr(0, 20), r1}},
      {"trailing blanks are kept", record(padded), 1, {padded}},
      {"CR as the last text byte: dropped, the LF becomes the 62nd character",
       log_of(0, 1) + last_text_byte('\r'), 2, {r0, r1.substr(0, 61) + "\n"}},
      {"Ctrl-Z as the last text byte ends the line there", log_of(0, 1) + last_text_byte('\x1a'), 2,
       {r0, r1.substr(0, 61)}},
      {"NUL as the last text byte ends the line there", log_of(0, 1) + last_text_byte('\0'), 2,
       {r0, r1.substr(0, 61)}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp and TearDown once per test, so each case calls them itself to begin
    // from a reset program and a directory of its own.
    TearDown();
    SetUp();
    open_log(c.log);
    ASSERT_EQ(num_lines, c.lines);
    // Noted before the load, so the check below asks about the descriptor that was handed over,
    // whatever log_fd holds afterwards.
    const int fd = log_fd;
    load_log();
    expect_table(c.table);
    EXPECT_EQ(num_lines, c.lines);
    EXPECT_FALSE(is_open(fd));
    expect_interior_cleared();
    EXPECT_EQ(kit::active_window()->text_attr, 0xCE);
  }
}

// num_lines stays at 100, counted when the file had 6,430 bytes, but by the load it has 6,494:
// records 0-100 whole and 30 bytes of record 101. The newest 100 whole records are therefore
// 1-100.
TEST_F(LoadLogTest, TheTailIsJudgedByTheLengthAtTheLoad) {
  const std::string next = record(text_of_record(100));
  open_log(log_of(0, 100) + next.substr(0, 30));
  ASSERT_EQ(num_lines, 100);
  // Since start-up the board has finished that record and begun another.
  std::ofstream(dir_ / "CALLER", std::ios::binary | std::ios::app)
      << next.substr(30) << record(text_of_record(101)).substr(0, 30);
  load_log();
  expect_table(texts_of(1, 100));
}

TEST_F(LoadLogTest, LoadsARealBoardLog) {
  const fs::path path = fs::path(TARNWICK_FIXTURES) / "board-1990-fragment.caller";
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 13u * 64u);
  open_log_at(path);
  load_log();
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 13; ++i) texts.push_back(bytes.substr(i * 64, 62));
  expect_table(texts);
}

TEST_F(LoadLogTest, TheNoticeReachesTheTerminalBeforeTheFirstRead) {
  ScriptedDisplay display;
  kit::set_display(&display);
  open_log(log_of(0, 3));
  std::vector<kit::Screen> shown_at_first_read;
  // The injector is asked before an operation goes ahead: 0 lets it through, an errno value makes
  // it fail. This one lets everything through and only copies what the display has been given by
  // the first read.
  sys::set_fault_injector([&](sys::Op op) {
    if (op == sys::Op::read && shown_at_first_read.empty()) {
      shown_at_first_read = display.shown;
      // A blank screen is stored when nothing was shown yet, so that a later read cannot fill the
      // vector with a later picture and expect_notice fails on it.
      if (shown_at_first_read.empty()) shown_at_first_read.push_back(kit::Screen{});
    }
    return 0;
  });
  load_log();
  // The display is local to the test, so it is detached before an ASSERT below can leave the
  // function.
  kit::set_display(nullptr);
  ASSERT_EQ(display.shown.size(), 1u) << "one picture";
  ASSERT_EQ(shown_at_first_read.size(), 1u);
  expect_notice(shown_at_first_read.front());
  EXPECT_TRUE(display.pauses.empty()) << "no pause added";
  expect_table(texts_of(0, 3));
}

TEST_F(LoadLogTest, ASeekFailureLeavesTheMessageAndAnEmptyTable) {
  open_log(log_of(0, 3));
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::seek ? EINVAL : 0; });
  load_log();

  const kit::Screen& s = kit::screen();
  expect_notice(s);
  // The 33 characters are centred at window column 15 of row 11, which is screen column 23 of row
  // 14. The cursor stays right behind them, at 15 + 33 = 48.
  EXPECT_EQ(screen_text(s, 14, 23, 55), "Seek error while loading buffer!!");
  EXPECT_TRUE(all_in_attr(s, 14, 23, 55, 0xCE));
  EXPECT_EQ(s.at(14, 22).attr, 0x07);
  EXPECT_EQ(s.at(TOP, LEFT), (kit::Cell{' ', 0x07}));  // not cleared
  EXPECT_EQ(kit::active_window()->row, 11);
  EXPECT_EQ(kit::active_window()->col, 48);
  // This path leaves the descriptor open, unlike a finished load or a failed read; the reset in
  // TearDown closes it.
  EXPECT_TRUE(is_open(log_fd));
  expect_table({});
}

TEST_F(LoadLogTest, AReadFailureEndsTheLoadLikeTheEndOfTheFile) {
  open_log(log_of(0, 5));
  int reads = 0;
  sys::set_fault_injector([&](sys::Op op) {
    // The && keeps other operations out of the count. Reads 1 and 2 bring records 0 and 1; read 3,
    // for record 2, fails and nothing from there on is loaded, though num_lines stays 5.
    return op == sys::Op::read && ++reads == 3 ? EIO : 0;  // the prompt answers cancel
  });
  const int fd = log_fd;
  load_log();
  expect_table(texts_of(0, 2));
  EXPECT_EQ(num_lines, 5);
  EXPECT_FALSE(is_open(fd));
  expect_interior_cleared();
}

// The newest records come in one read; a failure on record 300 of them
// stops that read there and meets the prompt on that record, as a failure
// of its own read of it would. So does a failed seek back to record 300
// after that read came back 30 bytes into it: every record after it would
// otherwise be read from the wrong place.
TEST_F(LoadLogTest, AReadFailingPartWayKeepsWhatCameBeforeAndAsksAboutTheRest) {
  struct Case {
    sys::CriticalAnswer answer;
    std::vector<std::string> table;
  };
  const std::vector<std::string> texts = texts_of(0, 700);
  const Case cases[] = {
      {sys::CriticalAnswer::retry, texts},
      {sys::CriticalAnswer::ignore, with_slot(texts, 300, text_of(62, ' '))},
      {sys::CriticalAnswer::cancel, {texts.begin(), texts.begin() + 300}},
  };
  for (const bool seek_fails : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.answer));
      SCOPED_TRACE(seek_fails ? "the seek back after a short read fails" : "the read of record 300 fails");
      TearDown();
      SetUp();
      const std::string log = log_of(0, 700);
      open_log(log);
      int reads = 0;
      if (seek_fails) {
        // The read stops short as on a share that answered in part; the log
        // is whole again by the time of the seek.
        sys::set_fault_injector([&](sys::Op op) {
          if (op == sys::Op::read && ++reads == 1) fs::resize_file(dir_ / "CALLER", 64 * 300 + 30);
          if (op != sys::Op::seek || reads == 0) return 0;
          std::ofstream(dir_ / "CALLER", std::ios::binary) << log;
          return EIO;
        });
      } else {
        sys::set_fault_injector([&](sys::Op op) { return op == sys::Op::read && ++reads == 301 ? EIO : 0; });
      }
      int asked = 0;
      sys::set_critical_handler([&](sys::Op, int) {
        ++asked;
        return c.answer;
      });
      load_log();
      EXPECT_EQ(asked, 1);
      expect_table(c.table);
      expect_interior_cleared();
    }
  }
}

// Cut in the middle of record 10 as the read starts: the record reads
// after it take the part that is left, or fail and leave the slot empty.
TEST_F(LoadLogTest, ALogCutShortDuringTheReadLoadsAsFarAsItGoes) {
  std::vector<std::string> texts = texts_of(0, 10);
  for (const bool part_read : {true, false}) {
    SCOPED_TRACE(part_read ? "the part read" : "its read failing");
    TearDown();
    SetUp();
    open_log(log_of(0, 100));
    int reads = 0;
    sys::set_fault_injector([&](sys::Op op) {
      if (op != sys::Op::read) return 0;
      // The cut comes at the first call, when the load is already under way, and leaves 670 bytes:
      // ten whole records and 30 bytes of the next.
      if (++reads == 1) fs::resize_file(dir_ / "CALLER", 64 * 10 + 30);
      // Calls 1-100 are the records of the one large read, so record 10, taken again on its own,
      // is call 101.
      return reads == 101 && !part_read ? EIO : 0;  // the read of record 10 on its own
    });
    load_log();
    if (part_read) {
      std::vector<std::string> with_part = texts;
      // The 30 bytes that are left become the line; records 11-99 lie beyond the new end and their
      // slots stay empty.
      with_part.push_back(text_of_record(10).substr(0, 30));
      expect_table(with_part);
    } else {
      expect_table(texts);
      EXPECT_EQ(std::string(line_table[10], RECORD_SIZE), std::string(RECORD_SIZE, '\0'));
    }
  }
}

}  // namespace
