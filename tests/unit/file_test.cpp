// The log's file services: the text-mode read rules, an open that never
// creates, 64-bit lengths, and the answers of the critical-error prompt.
#include "tarnwick/sys/file.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tarnwick/sys/faults.h"
#include "state.h"
#include "tarnwick/sys/testing.h"

namespace {

namespace fs = std::filesystem;

// Checks the file services against real files, a pipe and a FIFO, comparing the bytes delivered,
// the bytes taken, the file position and errno. Failures are simulated by a fault injector that is
// asked about each operation and returns an errno value or 0, and a critical handler stands in for
// the user's answer. Both are set before the call under test. The fixture gives every test its own
// directory and resets the services afterwards, so handlers and open files do not reach the next
// test.
std::string text_of(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string, and it is the real path only after the call.
    std::string pattern = (fs::temp_directory_path() / "tarnwick-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The reset comes before the local variables' directory is removed and also ends the use of
    // handlers that captured a test's locals by reference.
    sys::reset_services();  // closes what a test left open
    fs::remove_all(dir_);
  }

  std::string write_file(const std::string& bytes, const char* name = "caller") {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  int open_bytes(const std::string& bytes) { return sys::file_open_shared(write_file(bytes).c_str()); }
  // Seeking by 0 from the current place reports the offset without moving it.
  static off_t position(int fd) { return lseek(fd, 0, SEEK_CUR); }
  // F_GETFD fails on a number that names no open file, so this asks the system itself and not the
  // services' own records.
  static bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }
  // What one read of a record delivers, "<failed>" when it fails.
  static std::string read64(int fd, int* taken = nullptr) {
    char buffer[64];
    const sys::TextRead read = sys::file_read_text(fd, buffer, 64);
    if (taken) *taken = read.taken;
    // `taken` counts bytes consumed from the file and `delivered` the bytes left after the text
    // rules, so the two differ: a well-formed record takes 64 and delivers 63. A negative `taken`
    // means failure, and the buffer is then not looked at.
    return read.taken < 0 ? "<failed>" : std::string(buffer, static_cast<std::size_t>(read.delivered));
  }

  fs::path dir_;
};

// One expected read. The data can be shorter than `taken`: a Ctrl-Z at byte 10 delivers 10 bytes,
// yet the read still takes all 64.
struct Delivery {
  std::string data;
  int taken;  // bytes of the file the read took
};

struct ReadCase {
  const char* name;
  std::string file;
  // An empty list means the very first read already meets the end of the file.
  std::vector<Delivery> reads;  // each 64-byte read in turn; then the end of the file
};

TEST_F(FileTest, EachReadTakesOneRecordAndAppliesTheTextModeRulesInsideIt) {
  const std::string text62 = text_of(62, 'A');
  const std::string text63 = text_of(63, 'B');
  const std::string next = text_of(62, 'N') + "\r\n";
  const ReadCase cases[] = {
      {"empty file", "", {}},
      {"well-formed record: 62 text bytes and the LF", text62 + "\r\n", {{text62 + "\n", 64}}},
      {"CR inside the text is dropped, bytes move up", "abcde\r" + text_of(56, 'x') + "\r\n",
       {{"abcde" + text_of(56, 'x') + "\n", 64}}},
      {"CR where the LF belongs is dropped, the next record untouched", text62 + "\r\r" + next,
       {{text62, 64}, {text_of(62, 'N') + "\n", 64}}},
      {"CR as the 64th byte takes no byte of the next record", text63 + "\r" + next,
       {{text63, 64}, {text_of(62, 'N') + "\n", 64}}},
      {"CR at the very end of the file is dropped", "0123456789\r", {{"0123456789", 11}}},
      {"Ctrl-Z at byte 10 ends that record's data only",
       "0123456789\x1a" "abc" + text_of(48, 'c') + "\r\n" + next,
       {{"0123456789", 64}, {text_of(62, 'N') + "\n", 64}}},
      {"Ctrl-Z at byte 0: an empty record, and the next one as usual", "\x1a" + text_of(61, 'z') + "\r\n" + next,
       {{"", 64}, {text_of(62, 'N') + "\n", 64}}},
      {"a Ctrl-Z that a copy put behind the last record", text62 + "\r\n\x1a", {{text62 + "\n", 64}, {"", 1}}},
      {"a NUL is data to the reader", std::string("abc\0def", 7) + text_of(55, 'z') + "\r\n",
       {{std::string("abc\0def", 7) + text_of(55, 'z') + "\n", 64}}},
      {"the last short record of a file", text62 + "\r\n" + "short\r\n",
       {{text62 + "\n", 64}, {"short\n", 7}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = open_bytes(c.file);
    ASSERT_GE(fd, 0);
    off_t at = 0;
    for (const Delivery& want : c.reads) {
      // Starts at a value that no case expects, so a count that was never stored cannot pass.
      int taken = -2;
      EXPECT_EQ(read64(fd, &taken), want.data);
      EXPECT_EQ(taken, want.taken);
      // `at` adds up the expected counts, so the position is checked after each read: two full
      // records give 64, then 128. A read that took an extra byte to replace a dropped CR would
      // show here.
      EXPECT_EQ(position(fd), at += want.taken);
    }
    // The end of the file stays the end.
    for (int i = 0; i < 2; ++i) {
      int taken = -2;
      EXPECT_EQ(read64(fd, &taken), "");
      EXPECT_EQ(taken, 0);
    }
  }
}

TEST_F(FileTest, AReadOfManyRecordsEndsOnARecordBoundary) {
  const std::string three = text_of(62, '1') + "\r\n" + text_of(62, '2') + "\r\n" + text_of(62, '3') + "\r\n";
  const int fd = open_bytes(three + "short");
  ASSERT_GE(fd, 0);
  char buffer[5 * 64];
  // The file holds 197 bytes, three records of 64 and five bytes more. Five records are asked for,
  // and the answer counts whole records, not bytes.
  EXPECT_EQ(sys::file_read_records(fd, buffer, 5, 64), 3);
  // The CRs are still in the buffer, because the text rules are not applied by this call.
  EXPECT_EQ(std::string(buffer, 3 * 64), three) << "as they are";
  EXPECT_EQ(position(fd), 3 * 64) << "the part of a record is left for a record read";
  EXPECT_EQ(read64(fd), "short");
}

TEST_F(FileTest, AFaultStopsAReadOfManyRecordsAndMeetsTheNextRead) {
  const int fd = open_bytes(text_of(62, '1') + "\r\n" + text_of(62, '2') + "\r\n" + text_of(62, '3') + "\r\n");
  ASSERT_GE(fd, 0);
  int asks = 0;
  // Only the second question about a read gets EIO. Other operations do not advance the count,
  // since the comparison with Op::read comes first.
  sys::set_fault_injector([&](sys::Op op) { return op == sys::Op::read && ++asks == 2 ? EIO : 0; });
  int prompted = 0;
  sys::set_critical_handler([&](sys::Op, int) {
    ++prompted;
    return sys::CriticalAnswer::retry;
  });
  char buffer[3 * 64];
  // A fault here gives a short count and no prompt, so the caller must go on with single record
  // reads to learn of it.
  EXPECT_EQ(sys::file_read_records(fd, buffer, 3, 64), 1) << "stopped in front of the second record";
  EXPECT_EQ(position(fd), 64);
  EXPECT_EQ(prompted, 0);
  // The injector does not fail a later question, so the prompt counted below shows that the fault
  // was kept from the earlier call. The retry then reads record two in full.
  EXPECT_EQ(read64(fd), text_of(62, '2') + "\n");
  EXPECT_EQ(prompted, 1) << "the record's own read met the fault";
}

TEST_F(FileTest, AReadAtAnOffsetLeavesThePosition) {
  const int fd = open_bytes("0123456789");
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 3, SEEK_SET), 3);
  char two[2] = {};
  // Offset 8 of ten bytes leaves exactly two to read, offset 9 leaves one, and a negative offset
  // is refused. The position set to 3 must survive all three calls.
  EXPECT_EQ(sys::file_read_at(fd, 8, two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "89");
  EXPECT_EQ(sys::file_read_at(fd, 9, two, 2), 1) << "fewer at the end of the file";
  EXPECT_EQ(sys::file_read_at(fd, -1, two, 2), -1);
  EXPECT_EQ(position(fd), 3);
}

TEST_F(FileTest, ShortAnswersFromAPipeAreCompletedToAWholeRecord) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string record = text_of(62, 'P') + "\r\n";
  // The rest goes in once the reader has taken the first 30 bytes, so the
  // first answer is short.
  std::thread writer([&] {
    // 30 bytes now and 34 later make up one record of 64, so a reader that accepted the first
    // short answer would return a partial record.
    EXPECT_EQ(write(ends[1], record.data(), 30), 30);
    // FIONREAD gives the bytes still unread in the pipe; the loop ends once the reader has drained
    // the first part.
    int waiting = 0;
    while (ioctl(ends[1], FIONREAD, &waiting) == 0 && waiting > 0) std::this_thread::yield();
    EXPECT_EQ(write(ends[1], record.data() + 30, 34), 34);
    // The reader sees the end of the data only when the write end is closed; without this the last
    // read would wait forever.
    close(ends[1]);
  });
  int taken = 0;
  EXPECT_EQ(read64(ends[0], &taken), text_of(62, 'P') + "\n");
  EXPECT_EQ(taken, 64);
  // The thread uses `record` and `ends` by reference, so it must finish before they go away, and
  // destroying a thread that is still joinable would end the program.
  writer.join();
  EXPECT_EQ(read64(ends[0], &taken), "");
  EXPECT_EQ(taken, 0);
  close(ends[0]);
}

TEST_F(FileTest, OpenNeverCreatesAndRefusesADirectory) {
  const fs::path missing = dir_ / "no-such-log";
  EXPECT_EQ(sys::file_open_shared(missing.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fs::exists(missing));

  // On Linux a read-only open of a directory succeeds and the reading fails later, so the test
  // wants the refusal at the open itself.
  EXPECT_EQ(sys::file_open_shared(dir_.c_str()), -1);
  EXPECT_EQ(errno, EISDIR);
}

TEST_F(FileTest, AFifoOpensWithoutWaitingAndHasNoLength) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fd = sys::file_open_shared(fifo.c_str());  // would hang without a writer if blocking
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sys::file_length(fd), -1);
  // Opening without waiting must not leave the descriptor non-blocking, or later reads would fail
  // with EAGAIN instead of waiting for data.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(FileTest, LengthAndSeekUse64BitOffsets) {
  const std::string path = write_file("");
  // 5368709120 bytes, more than 32 bits can hold. Truncating upwards makes a sparse file, so the
  // space is not really written.
  const std::int64_t five_gib = std::int64_t{5} << 30;
  if (truncate(path.c_str(), static_cast<off_t>(five_gib)) != 0)
    GTEST_SKIP() << "the temp filesystem refuses a 5 GiB sparse file";
  const int fd = sys::file_open_shared(path.c_str());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);
  EXPECT_EQ(sys::file_length(fd), five_gib);
  EXPECT_EQ(position(fd), 100);  // taking the length leaves the position
  // 44800 is 700 records of 64 bytes, which puts the expected offset at 5368664320.
  EXPECT_EQ(sys::file_seek_end(fd, -44800), five_gib - 44800);
}

TEST_F(FileTest, SeekBeforeTheStartFails) {
  const int fd = open_bytes(text_of(100, 'a'));
  ASSERT_GE(fd, 0);
  // With 100 bytes, 128 back from the end would be offset -28, which is refused; 64 back is offset
  // 36.
  EXPECT_EQ(sys::file_seek_end(fd, -128), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(sys::file_seek_end(fd, -64), 36);
  EXPECT_EQ(sys::file_seek_start(fd, -64), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(sys::file_seek_start(fd, 64), 64);
}

// Fails the first read call with `err`; counts the prompt's questions.
struct FailFirstRead {
  int err;
  int calls = 0;
  // Only reads are counted, because `calls++` is not reached for another operation. An open or
  // seek therefore neither fails nor uses up the one failure.
  int operator()(sys::Op op) { return op == sys::Op::read && calls++ == 0 ? err : 0; }
};

TEST_F(FileTest, RetryRepeatsAFailedRead) {
  const int fd = open_bytes(text_of(62, 'R') + "\r\n");
  ASSERT_GE(fd, 0);
  // Held through a shared pointer, so copies of the lambda all use one call counter.
  auto injector = std::make_shared<FailFirstRead>(FailFirstRead{EIO});
  sys::set_fault_injector([injector](sys::Op op) { return (*injector)(op); });
  int asked = 0;
  sys::set_critical_handler([&](sys::Op op, int err) {
    ++asked;
    EXPECT_EQ(op, sys::Op::read);
    EXPECT_EQ(err, EIO);
    return sys::CriticalAnswer::retry;
  });
  EXPECT_EQ(read64(fd), text_of(62, 'R') + "\n");
  EXPECT_EQ(asked, 1);
}

TEST_F(FileTest, CancelAndErrorsOfTheRequestFailTheRead) {
  struct Case {
    int err;
    bool asked;
  };
  // EIO is put to the user, while EBADF, an error in the request itself, fails without a question.
  // In both cases the caller finds the original error in errno.
  for (const Case c : {Case{EIO, true}, Case{EBADF, false}}) {
    SCOPED_TRACE(c.err);
    const int fd = open_bytes(text_of(62, 'C') + "\r\n");
    ASSERT_GE(fd, 0);
    auto injector = std::make_shared<FailFirstRead>(FailFirstRead{c.err});
    sys::set_fault_injector([injector](sys::Op op) { return (*injector)(op); });
    bool asked = false;
    sys::set_critical_handler([&](sys::Op, int) {
      asked = true;
      return sys::CriticalAnswer::cancel;
    });
    EXPECT_EQ(read64(fd), "<failed>");
    EXPECT_EQ(errno, c.err);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST_F(FileTest, IgnoreLeavesABlankLineWhereTheRecordWasLost) {
  const int fd = open_bytes(text_of(62, '1') + "\r\n" + text_of(62, '2') + "\r\n");
  ASSERT_GE(fd, 0);
  auto injector = std::make_shared<FailFirstRead>(FailFirstRead{EIO});
  sys::set_fault_injector([injector](sys::Op op) { return (*injector)(op); });
  sys::set_critical_handler([](sys::Op, int) { return sys::CriticalAnswer::ignore; });
  // The lost record comes back as 63 blanks and an LF, and the position still moves on by 64, so
  // the next read starts on a record boundary.
  EXPECT_EQ(read64(fd), text_of(63, ' ') + "\n");
  EXPECT_EQ(position(fd), 64);
  EXPECT_EQ(read64(fd), text_of(62, '2') + "\n");
}

TEST_F(FileTest, IgnoreCannotOpenOrSeekButClosesQuietly) {
  // Fails every operation except reads, each time it is asked, unlike FailFirstRead.
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::read ? 0 : EIO; });
  sys::set_critical_handler([](sys::Op, int) { return sys::CriticalAnswer::ignore; });
  const std::string path = write_file(text_of(64, 'i'));
  EXPECT_EQ(sys::file_open_shared(path.c_str()), -1);
  EXPECT_EQ(errno, EIO);

  // The injector is lifted so that a real descriptor exists for the seek and close below.
  sys::set_fault_injector(nullptr);
  const int fd = sys::file_open_shared(path.c_str());
  ASSERT_GE(fd, 0);
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::read ? 0 : EIO; });
  EXPECT_EQ(sys::file_seek_end(fd, -64), -1);
  // Ignore turns the failed close into success for the caller, although the descriptor was not
  // closed.
  EXPECT_EQ(sys::file_close(fd), 0);
  sys::set_fault_injector(nullptr);
  EXPECT_TRUE(is_open(fd)) << "the injected failure left it open";
}

// A fresh start closes the files that a run left open, and only those: a
// number closed already may name another file by then.
TEST_F(FileTest, AResetClosesWhatWasLeftOpen) {
  const int left_open = open_bytes("left open");
  const int closed = open_bytes("closed");
  ASSERT_GE(left_open, 0);
  ASSERT_GE(closed, 0);
  ASSERT_EQ(sys::file_close(closed), 0);
  // Opened directly and not through the services, so they have no claim on it even though it
  // reuses the number they closed. A reset that still remembered that number would close this
  // file.
  const int other = ::open(write_file("other", "other").c_str(), O_RDONLY);
  ASSERT_EQ(other, closed) << "the system hands out the lowest free number";
  sys::reset_services();
  EXPECT_FALSE(is_open(left_open));
  EXPECT_TRUE(is_open(other));
  ::close(other);
}

}  // namespace
