// Odd and hostile logs through the whole program, in-process: each has a
// clear outcome, and the log is never written.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tarnwick/log/load_log.h"
#include "tarnwick/kit/keys.h"
#include "program_run.h"
#include "tarnwick/sys/faults.h"

namespace fs = std::filesystem;

namespace {

std::string record(const std::string& text) {
  std::string r = text.substr(0, 62);
  r.resize(62, ' ');
  return r + "\r\n";
}

std::string records(int from, int to) {
  std::string all;
  for (int i = from; i < to; ++i) all += record("record " + std::to_string(i));
  return all;
}

class HostileLogTest : public ::testing::Test {
 protected:
  ProgramScript run;
  fs::path dir;
  fs::path log;
  std::string output;

  void SetUp() override {
    char name[] = "/tmp/tarnwick-hostile-XXXXXX";
    dir = mkdtemp(name);
    log = dir / "CALLER";
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& bytes) { std::ofstream(log, std::ios::binary) << bytes; }

  // Runs the program on `path` until it ends or wants a key it was not given.
  int run_on(const fs::path& path, std::initializer_list<std::uint16_t> keys = {}) {
    run.display.keys = keys;
    ProgramRun result = run_program({path.string()});
    output = result.output;
    return result.status;
  }

  static std::string window_row(int r) { return row_text(kit::screen(), r + 3, 8, 71); }
};

TEST_F(HostileLogTest, ADirectoryCannotBeOpened) {
  EXPECT_EQ(run_on(dir), 1);
  EXPECT_EQ(output.substr(0, 15), "Unable to open ");
}

// A FIFO has no length: it is read to its end as a stream, its writer
// coming after the open.
TEST_F(HostileLogTest, AFifoIsReadToItsEnd) {
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(log, std::ios::binary) << records(0, 800); });
  const int status = run_on(log, {kit::PC_ALT_X});
  writer.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "");
  EXPECT_EQ(num_lines, 700);
  EXPECT_EQ(std::string(line_table[0]).substr(0, 11), "record 100 ");
  EXPECT_EQ(std::string(line_table[699]).substr(0, 11), "record 799 ");
}

TEST_F(HostileLogTest, AFileWithoutReadPermissionCannotBeOpened) {
  write(records(0, 30));
  ASSERT_EQ(chmod(log.c_str(), 0), 0);
  if (geteuid() == 0) {
    // Root reads it anyway; the refusal the system would give is injected.
    sys::set_fault_injector([](sys::Op op) { return op == sys::Op::open ? EACCES : 0; });
  }
  EXPECT_EQ(run_on(log), 1);
  EXPECT_EQ(run.display.begun, 0);
}

// Sparse logs whose last 30 records are text: over 4 GiB a byte offset needs
// more than 32 bits, and at 256 GiB so does the count of 64-byte records
// (2^32 of them), which would wrap to the 30 at the end.
TEST_F(HostileLogTest, ASparseLogOfManyGigabytesShowsItsNewestLines) {
  for (const int gib : {5, 256}) {
    SCOPED_TRACE(std::to_string(gib) + " GiB");
    {
      const std::int64_t length = (std::int64_t{gib} << 30) + (gib == 256 ? 64 * 30 : 0);
      std::ofstream out(log, std::ios::binary | std::ios::trunc);
      out.seekp(length - 64 * 30);
      out << records(0, 30);
      if (!out) GTEST_SKIP() << "the filesystem refuses a " << gib << " GiB sparse file";
    }
    run.restart();
    run_on(log);
    EXPECT_EQ(num_lines, 700);
    EXPECT_EQ(window_row(0).substr(0, 11), " record 29 ");
    EXPECT_EQ(std::string(line_table[699]).substr(0, 9), "record 29");
    EXPECT_EQ(std::string(line_table[670]).substr(0, 9), "record 0 ");
    EXPECT_EQ(line_table[0][0], '\0') << "the holes read as NULs: empty lines";
  }
}

TEST_F(HostileLogTest, ALogTruncatedBeforeTheSeekTakesTheSeekErrorPath) {
  write(records(0, 100));
  sys::set_fault_injector([this](sys::Op op) {
    if (op == sys::Op::seek) fs::resize_file(log, 64 * 10);
    return 0;
  });
  run_on(log);
  EXPECT_EQ(window_row(0).substr(15, 33), "Seek error while loading buffer!!")
      << "the first page of empty lines scrolled the message to the top";
  EXPECT_EQ(kit::screen().at(3, 23).attr, 0xCE);
}

TEST_F(HostileLogTest, ALogGrowingWhileItLoadsShowsTheRecordsCountedAtTheSeek) {
  write(records(0, 40));
  bool grown = false;
  sys::set_fault_injector([&](sys::Op op) {
    if (op == sys::Op::read && !grown) {
      std::ofstream(log, std::ios::binary | std::ios::app) << records(40, 50);
      grown = true;
    }
    return 0;
  });
  run_on(log);
  EXPECT_EQ(num_lines, 40);
  EXPECT_EQ(std::string(line_table[0]).substr(0, 9), "record 0 ");
  EXPECT_EQ(std::string(line_table[39]).substr(0, 10), "record 39 ");
  EXPECT_EQ(line_table[40][0], '\0') << "no more than the counted records";
}

TEST_F(HostileLogTest, ALogDeletedAfterItWasOpenedStillLoads) {
  write(records(0, 30));
  sys::set_fault_injector([this](sys::Op op) {
    if (op == sys::Op::length) fs::remove(log);
    return 0;
  });
  run_on(log);
  EXPECT_EQ(window_row(0).substr(0, 11), " record 29 ");
}

TEST_F(HostileLogTest, EveryByteValueIsShownAsOneCell) {
  // Bytes 1-255 except the CR, which the reader drops, and Ctrl-Z, which
  // ends the data: four records of 62 text bytes each.
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if (b != 0x0D && b != 0x1A) bytes += static_cast<char>(b);
  bytes.resize(62 * 4, 'z');
  std::string log_bytes;
  for (int i = 0; i < 4; ++i) log_bytes += bytes.substr(62 * static_cast<std::size_t>(i), 62) + "\r\n";
  log_bytes = records(0, 20) + log_bytes;
  write(log_bytes);
  run_on(log);
  for (int i = 0; i < 4; ++i) {
    // Newest on top: the last of the four records is on row 0.
    const std::string shown = window_row(3 - i).substr(1, 62);
    EXPECT_EQ(shown, bytes.substr(62 * static_cast<std::size_t>(i), 62)) << "record " << i;
    EXPECT_EQ(window_row(3 - i)[63], ' ');
  }
  EXPECT_EQ(window_row(4).substr(0, 11), " record 19 ") << "every line kept to its row";
}

TEST_F(HostileLogTest, ALongRunWithoutLineEndsIsCutIntoRecords) {
  write(std::string(100000, 'A'));
  run_on(log);
  EXPECT_EQ(num_lines, 700);
  EXPECT_EQ(std::string(line_table[0]), std::string(62, 'A'));
  EXPECT_EQ(std::string(line_table[699]), std::string(62, 'A'));
  EXPECT_EQ(window_row(0), " " + std::string(62, 'A') + " ") << "one row, no wrap";
  EXPECT_EQ(window_row(1), " " + std::string(62, 'A') + " ");
}

// The log, its folder and its times are as they were; the only open of it
// was read-only, and it held no lock.
TEST_F(HostileLogTest, TheLogIsOnlyRead) {
  write(records(0, 100));
  ASSERT_EQ(chmod(log.c_str(), 0644), 0);
  struct stat before {};
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  const auto folder_before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());

  int access_mode = -1;
  bool locked = false;
  sys::set_fault_injector([&](sys::Op op) {
    if (op == sys::Op::read && access_mode == -1) {
      std::ifstream info("/proc/self/fdinfo/" + std::to_string(log_fd));
      std::string key;
      unsigned flags = 0;
      while (info >> key)
        if (key == "flags:") info >> std::oct >> flags;
      access_mode = static_cast<int>(flags & O_ACCMODE);
      std::ifstream locks("/proc/locks");
      std::stringstream all;
      all << locks.rdbuf();
      locked = all.str().find(":" + std::to_string(before.st_ino) + " ") != std::string::npos;
    }
    return 0;
  });
  run_on(log, {kit::PC_PGDN, kit::PC_END, kit::PC_HOME, kit::PC_ALT_X});

  EXPECT_EQ(access_mode, O_RDONLY);
  EXPECT_FALSE(locked);
  struct stat after {};
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode, before.st_mode);
  std::ifstream in(log, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(), records(0, 100));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), folder_before)
      << "nothing created beside the log";
}

}  // namespace
