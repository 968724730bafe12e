// The C library's headers stay the C library's beside the sys layer's of the same name: this
// file sees "tarnwick/sys/file.h", yet <sys/file.h> must be the system's, with flock.
#include <sys/file.h>

#include <gtest/gtest.h>

#include "tarnwick/sys/file.h"

namespace {

TEST(SystemHeaders, AngleBracketsFindTheCLibrary) {
  EXPECT_EQ(flock(-1, LOCK_SH), -1);
  EXPECT_NE(LOCK_EX, LOCK_SH);
}

}  // namespace
