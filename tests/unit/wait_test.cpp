#include "wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

using term::Awaited;
using term::Ready;
using term::Woken;

// A pipe with a byte in it or none; its writer closed (hung up) or open.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe(bool filled, bool hung_up) {
    EXPECT_EQ(pipe(fds), 0);
    if (filled) {
      EXPECT_EQ(write(fds[1], "x", 1), 1);
    }
    if (hung_up) {
      close(fds[1]);
      fds[1] = -1;
    }
  }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
};

TEST(WaitFor, NamesTheFirstReadyInTheirOrder) {
  const Pipe empty(false, false), filled(true, false), hung_up(false, true);
  const struct {
    const char* what;
    std::vector<Awaited> awaited;
    Woken::By by;
    std::size_t index;
  } cases[] = {
      {"nothing ready", {{empty.reader(), Ready::to_read}}, Woken::By::time_limit, 0},
      {"the second readable", {{empty.reader(), Ready::to_read}, {filled.reader(), Ready::to_read}},
       Woken::By::descriptor, 1},
      {"both ready: the first", {{filled.reader(), Ready::to_read}, {filled.reader(), Ready::to_read}},
       Woken::By::descriptor, 0},
      {"writable", {{empty.reader(), Ready::to_read}, {empty.writer(), Ready::to_write}}, Woken::By::descriptor, 1},
      {"hung up is ready to read", {{empty.reader(), Ready::to_read}, {hung_up.reader(), Ready::to_read}},
       Woken::By::descriptor, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Woken woken = term::wait_for(c.awaited, std::chrono::microseconds(0));
    EXPECT_EQ(woken.by, c.by);
    if (c.by == Woken::By::descriptor) {
      EXPECT_EQ(woken.index, c.index);
    }
  }
}

}  // namespace
