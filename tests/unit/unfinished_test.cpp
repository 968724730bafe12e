// Where a write to the terminal cut a picture: the rest of the sequence or character that
// the rescue must send before its own strings.
#include "unfinished.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Unfinished, TheRestOfWhatTheCutFallsInside) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t cut;
    std::size_t end;
  } cases[] = {
      {"between two characters", "ab\x1b[m", 1, 1},
      {"before an escape", "ab\x1b[m", 2, 2},
      {"inside a CSI", "a\x1b[38;5;1mb", 4, 10},
      {"after a CSI's final byte", "a\x1b[1mb", 5, 5},
      {"inside a designation", "\x1b(Bx", 2, 3},
      {"after a two-byte escape", "\x1bMx", 1, 2},
      {"inside a UTF-8 character", "a\xe2\x95\x90z", 2, 4},
      {"inside a four-byte one", "\xf0\x9f\x98\x80z", 1, 4},
      {"Latin-1 bytes are characters of their own", "\xe9\x1b[m", 1, 1},
      {"inside a title string", "\x1b]0;x\x07y", 3, 6},
      {"a sequence the buffer ends inside", "a\x1b[3", 2, 4},
      {"at the very end", "ab", 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(term::unfinished_end(c.bytes, c.cut), c.end) << c.what;
  }
}

}  // namespace
