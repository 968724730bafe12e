// A path in a message: its control bytes shown as '?', everything else as it is.
#include <gtest/gtest.h>

#include "tarnwick/sys/console.h"

namespace {

TEST(MessagePathTest, ControlsShowAsQuestionMarks) {
  struct Case {
    const char* what;
    std::string path;
    std::string utf8;   // as shown where the locale is UTF-8
    std::string other;  // ... and in any other
  } cases[] = {
      {"a plain path", "/bbs/main/CALLER", "/bbs/main/CALLER", "/bbs/main/CALLER"},
      {"title, clear and reset sequences", "/x/\x1b]0;PWNED\a\x1b[2J\x1b" "c", "/x/?]0;PWNED??[2J?c",
       "/x/?]0;PWNED??[2J?c"},
      {"tab, newline, DEL", "a\tb\nc\x7f" "d", "a?b?c?d", "a?b?c?d"},
      {"C1 controls in UTF-8 (CSI, NEL)", "a\xc2\x9b" "2Jb\xc2\x85", "a?2Jb?", "a\xc2?2Jb\xc2?"},
      {"C1 bytes on their own (CSI, OSC)", "a\x9b" "2J\x9d" "0;x", "a?2J?0;x", "a?2J?0;x"},
      {"letters beside the C1 range", "ESPA\xc3\x91OLA \xc2\xa0\xc4\x81\xe2\x94\x80",
       "ESPA\xc3\x91OLA \xc2\xa0\xc4\x81\xe2\x94\x80", "ESPA\xc3?OLA \xc2\xa0\xc4?\xe2??"},
      {"a Latin-1 name", "ESPA\xd1OLA", "ESPA\xd1OLA", "ESPA\xd1OLA"},
      {"a sequence cut short by a control", "\xe2\x94\x1b[m", "\xe2??[m", "\xe2??[m"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sys::path_in_message_for(c.path, true), c.utf8);
    EXPECT_EQ(sys::path_in_message_for(c.path, false), c.other);
  }
}

}  // namespace
