// The search of -e and --calls in-process: which lines of a log come into
// the line table, under the load's per-record rules, and what the search
// leaves for the lines appended later; a stream read forward through the
// filter takes the same.
#include "tarnwick/log/search_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tarnwick/app/reset_program.h"
#include "tarnwick/kit/window.h"
#include "tarnwick/log/filter.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/sys/file.h"

namespace {

namespace fs = std::filesystem;

const std::string SEPARATOR(62, '*');

std::string record(std::string text) {
  text.resize(62, ' ');
  return text + "\r\n";
}

std::string log_of(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += record(text);
  return bytes;
}

std::vector<std::string> events(int first, int count) {
  std::vector<std::string> lines;
  for (int i = first; i < first + count; ++i) lines.push_back("      Bulletin Read: " + std::to_string(i));
  return lines;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SearchLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program();
    kit::open_window(2, 7, 22, 72, 0x00, 0x71, 0x07);
    std::string pattern = (fs::temp_directory_path() / "tarnwick-search-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    reset_program();
    fs::remove_all(dir_);
  }

  // The lines the search takes from a log of `bytes`, oldest first.
  std::vector<std::string> search(const std::string& bytes, const std::vector<const char*>& texts, bool calls) {
    const fs::path path = dir_ / "CALLER";
    std::ofstream(path, std::ios::binary) << bytes;
    set_filter(texts, calls);
    log_fd = sys::file_open_shared(path.c_str());
    search_log();
    return table_lines();
  }
  std::vector<std::string> table_lines() {
    std::vector<std::string> lines;
    for (int slot = 0; slot < num_lines; ++slot) {
      std::string line = line_table[slot];
      line.resize(62, ' ');
      lines.push_back(line);
    }
    for (int slot = num_lines; slot < MAX_LINES; ++slot)
      if (line_table[slot][0] != '\0') ADD_FAILURE() << "slot " << slot << " is not empty";
    return lines;
  }

  // The lines that reading a log of `bytes` from a pipe takes, oldest first: a stream is read
  // forward through the filter.
  std::vector<std::string> read_from_pipe(const std::string& bytes, const std::vector<const char*>& texts,
                                          bool calls) {
    reset_program();
    kit::open_window(2, 7, 22, 72, 0x00, 0x71, 0x07);
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe");
    std::thread writer([&] {
      for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(ends[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(ends[1]);
    });
    set_filter(texts, calls);
    log_fd = ends[0];
    log_is_stream = true;
    load_log();
    writer.join();
    return table_lines();
  }
  // The search of the file and the read of the pipe take the same lines, and leave the same
  // state for the lines appended later; those lines.
  std::vector<std::string> search_both(const std::string& bytes, const std::vector<const char*>& texts, bool calls) {
    const std::vector<std::string> searched = search(bytes, texts, calls);
    const bool searched_call_matches = newest_call_matches;
    EXPECT_EQ(read_from_pipe(bytes, texts, calls), searched) << "from a pipe";
    EXPECT_EQ(newest_call_matches, searched_call_matches) << "from a pipe";
    return searched;
  }

  fs::path dir_;
};

std::vector<std::string> padded(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (std::string text : texts) {
    text.resize(62, ' ');
    lines.push_back(text);
  }
  return lines;
}

TEST_F(SearchLogTest, EachRecordIsMatchedUnderTheLoadsRules) {
  const struct {
    const char* what;
    std::string log;
    std::vector<std::string> shown;
  } cases[] = {
      // The bytes behind the CR move up: the record's LF ends its line.
      {"a CR inside a record is dropped, and the text it split is whole",
       record("(2) JO\rHN DOE (2400E)") + record("(2) JANE ROE"), {"(2) JOHN DOE (2400E)" + std::string(41, ' ') + "\n"}},
      {"a NUL ends the line", record(std::string("(2) \0JOHN DOE", 13)), {}},
      {"so does a Ctrl-Z", record("(2) JOHN\x1a DOE"), {}},
      {"a part record at the end is no record", record("(2) JOHN DOE") + "(2) JOHN DOE (24", {"(2) JOHN DOE"}},
      {"nor is one in front of records that end in CR LF",
       std::string("OHN DOE") + record("(1) JOHN DOE") + record("(2) JANE ROE"), {"(1) JOHN DOE"}},
      {"the text must not run into the next record", record(std::string(58, ' ') + "JOHN") + record("DOE"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(search(c.log, {"john doe"}, false), padded(c.shown));
    reset_program();
    kit::open_window(2, 7, 22, 72, 0x00, 0x71, 0x07);
  }
}

TEST_F(SearchLogTest, TheNewestLinesFoundFillTheTable) {
  // Matches in every chunk the log is read in: the newest 700 come in.
  const std::vector<std::string> lines = events(0, 10000);
  const std::vector<std::string> found = search_both(log_of(lines), {"read"}, false);
  EXPECT_EQ(found, padded(std::vector<std::string>(lines.end() - MAX_LINES, lines.end())));
}

TEST_F(SearchLogTest, CallsComeWholeAndTellWhetherTheNewestOneMatched) {
  const std::vector<std::string> big = std::vector<std::string>{SEPARATOR, "(2) BIG TALKER (2400E)"} + events(0, 800);
  const struct {
    const char* what;
    std::vector<std::string> log;
    std::vector<std::string> shown;
    bool newest_call_matches;
  } cases[] = {
      {"a call longer than the table, matched on its oldest line: its newest lines",
       big + std::vector<std::string>{SEPARATOR},
       events(101, 699) + std::vector<std::string>{SEPARATOR}, false},
      {"a call longer than the table, matched on its newest line: its newest lines",
       std::vector<std::string>{SEPARATOR} + events(0, 800) + std::vector<std::string>{"(2) BIG TALKER", SEPARATOR},
       events(102, 698) + std::vector<std::string>{"(2) BIG TALKER", SEPARATOR}, false},
      {"the newest call matches, and has no row after it yet",
       events(0, 2) + std::vector<std::string>{SEPARATOR, "(2) BIG TALKER"} + events(5, 2),
       {SEPARATOR, "(2) BIG TALKER", events(5, 2)[0], events(5, 2)[1]}, true},
      {"a call that matches, then one that does not",
       std::vector<std::string>{SEPARATOR, "(2) BIG TALKER", SEPARATOR, "(3) JANE ROE"},
       {SEPARATOR, "(2) BIG TALKER", SEPARATOR}, false},
      {"two calls that match share the row between them",
       std::vector<std::string>{"(1) BIG TALKER", SEPARATOR, "(2) BIG TALKER", SEPARATOR, "(3) JANE ROE"},
       {"(1) BIG TALKER", SEPARATOR, "(2) BIG TALKER", SEPARATOR}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(search_both(log_of(c.log), {"big talker"}, true), padded(c.shown));
    EXPECT_EQ(newest_call_matches, c.newest_call_matches);
    reset_program();
    kit::open_window(2, 7, 22, 72, 0x00, 0x71, 0x07);
  }
}

}  // namespace
