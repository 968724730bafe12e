// The follower on its own, without a view, as a printer of the log uses it:
// the one append into the table, and what each change to the log brings.
#include "tarnwick/log/follow_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tarnwick/sys/file.h"
#include "tarnwick/sys/watch.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%05d caller", n);
  return text;
}

// A table slot holding the line of record `n`.
void fill_slot(char* slot, int n) {
  std::memset(slot, 0, RECORD_SIZE);
  std::strcpy(slot, text_of(n).c_str());
}

std::string record(const std::string& text) {
  std::string r = text;
  r.resize(62, ' ');
  return r + "\r\n";
}

std::string trimmed(const char* line) {
  std::string s = line;
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(AppendLines, KeepsTheNewestAndDropsTheOldest) {
  const struct {
    int before, appended;
    int lines, dropped;  // after
  } cases[] = {
      {0, 1, 1, 0},           {10, 5, 15, 0},         {699, 1, 700, 0},         {700, 1, 700, 1},
      {690, 20, 700, 10},     {700, 699, 700, 699},   {700, 700, 700, 700},     {5, 2000, 700, 5},
  };
  std::vector<char> bytes(2000 * RECORD_SIZE);
  auto* lines = reinterpret_cast<char (*)[RECORD_SIZE]>(bytes.data());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.appended));
    clear_line_table();
    for (int i = 0; i < c.before; ++i) fill_slot(line_table[i], i);
    num_lines = c.before;
    for (int i = 0; i < c.appended; ++i) fill_slot(lines[i], c.before + i);
    EXPECT_EQ(append_lines(lines, c.appended), c.dropped);
    ASSERT_EQ(num_lines, c.lines);
    // Oldest in slot 0, the newest last, none missing between.
    const int total = c.before + c.appended;
    for (int slot = 0; slot < num_lines; ++slot) ASSERT_EQ(line_table[slot], text_of(total - num_lines + slot)) << slot;
  }
}

bool keep_marked(const char* line) { return std::strstr(line, "KEEP") != nullptr; }

class FollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("follow-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "CALLER").string();
    write({record("one"), record("two"), record("three")}, std::ios::trunc);
    const int fd = sys::file_open_shared(path_.c_str());
    ASSERT_GE(fd, 0);
    clear_line_table();
    num_lines = 3;
    loaded_end = read_newest_records(fd, num_lines);
    const sys::FileState loaded = sys::handle_state(fd);
    sys::file_close(fd);
    ASSERT_TRUE(start_following(path_.c_str(), loaded));
    ASSERT_FALSE(follow_descriptors().empty());
  }
  void TearDown() override {
    stop_following();
    set_line_filter(nullptr);
    fs::remove_all(dir_);
  }
  void write(const std::vector<std::string>& pieces, std::ios::openmode mode = std::ios::app) const {
    std::ofstream out(path_, std::ios::binary | mode);
    for (const std::string& piece : pieces) out << piece;
  }
  std::string newest() const { return num_lines > 0 ? trimmed(line_table[num_lines - 1]) : ""; }

  fs::path dir_;
  std::string path_;
};

// Each step is one change to the log and one look at it, as after a wake-up.
TEST_F(FollowerTest, EachChangeAndWhatALookBrings) {
  const struct {
    const char* what;
    std::function<void()> change;
    LogChanges want;
    int lines;
    const char* newest;
  } steps[] = {
      {"two records", [&] { write({record("four"), record("five")}); }, {2, 0, false}, 5, "five"},
      {"half a record", [&] { write({record("six").substr(0, 30)}); }, {0, 0, false}, 5, "five"},
      {"its other half", [&] { write({record("six").substr(30)}); }, {1, 0, false}, 6, "six"},
      {"a damaged record", [&] { write({record(std::string("se\rven\x1aHIDDEN"))}); }, {1, 0, false}, 7, "seven"},
      {"emptied", [&] { write({}, std::ios::trunc); }, {0, 0, true}, 0, ""},
      {"written again", [&] { write({record("again")}); }, {1, 0, false}, 1, "again"},
      {"renamed over",
       [&] {
         std::ofstream((dir_ / "NEW").string(), std::ios::binary) << record("new one") << record("new two");
         fs::rename(dir_ / "NEW", path_);
       },
       {0, 0, true}, 2, "new two"},
      {"deleted", [&] { fs::remove(path_); }, {0, 0, false}, 2, "new two"},
      {"made again", [&] { write({record("back")}, std::ios::trunc); }, {0, 0, true}, 1, "back"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const LogChanges got = take_log_changes();
    EXPECT_EQ(got.appended, step.want.appended);
    EXPECT_EQ(got.dropped, step.want.dropped);
    EXPECT_EQ(got.reloaded, step.want.reloaded);
    EXPECT_EQ(num_lines, step.lines);
    EXPECT_EQ(newest(), step.newest);
  }
}

// The filter decides each appended line, in the log's order.
TEST_F(FollowerTest, TheFilterDecidesEachAppendedLine) {
  set_line_filter(keep_marked);
  write({record("drop 1"), record("KEEP 1"), record("drop 2"), record("KEEP 2")});
  const LogChanges got = take_log_changes();
  EXPECT_EQ(got.appended, 2);
  ASSERT_EQ(num_lines, 5);
  EXPECT_EQ(trimmed(line_table[3]), "KEEP 1");
  EXPECT_EQ(trimmed(line_table[4]), "KEEP 2");
}

}  // namespace
