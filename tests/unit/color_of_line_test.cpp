// Colouring a line by the first keyword fragment found in it.
#include "tarnwick/log/color_of_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tarnwick/log/load_log.h"

namespace {

// Puts log lines into the shared line table one at a time and checks the colour the lookup gives
// each. A case goes into slot 5, color_line is pointed at that slot, and the attribute is checked
// both as the return value and in line_attr. The later cases cover competing fragments, a fragment
// cut short or in the wrong case, one at the very end of a line, and an empty line.
struct ColourCase {
  std::string line;
  // A PC attribute byte, background in the high four bits and foreground in the low four. A line
  // with no matching fragment expects 0x07, as "download completed" does because case counts.
  std::uint16_t attr;
};

// One realistic line for each fragment row, in row order, then the cases
// where the order of the rows decides.
const ColourCase cases[] = {
    {"**************************************************************", 0x06},
    {"02-25-93 (23:15) JANE ROE * NEW USER * SPRINGFIELD, IL", 0x0D},
    {"      VOVI.EXE run at 12:46", 0x02},
    {"09-18-90 (07:13)  JANE ROE (Local) (G) SPRINGFIELD, IL", 0x0B},
    {"      Message Left to SYSOP", 0x09},
    {"      Message Ki: 1234", 0x04},
    {"      Logon Attempted with a wrong password", 0x0C},
    {"      File (FOO.ZIP) not found", 0x0C},
    {"      (U) FOO.ZIP  Aborted using Z", 0x0C},
    {"      Node not available", 0x0C},
    {"      (D) SHOWFR11.ZIP  Completed using Z (B)  T/E=1  CPS=1877", 0x0E},
    {"      User not registered in Support", 0x0C},
    {"      Access Denied", 0x0C},
    {"      Keyboard Timeout", 0x09},
    {"      Upload Failure", 0x0C},
    {"      Comment to SYSOP left", 0x0E},
    {"      (U) FOO.ZIP  Completed using Z", 0x0F},
    {"      Paged Sysop at 12:00", 0x0E},
    {"      Operator CHAT requested", 0x0A},
    {"      Opened Door (MAIL) at 12:46", 0x0A},
    {"      Duplicate upload refused", 0x0A},
    {"      Sorry, no more time", 0x04},
    {"      Insufficient credits", 0x04},
    {"      Scheduled event 01 started", 0x0F},
    {"      Carrier lost", 0x0C},
    {"      Time limit exceeded", 0x05},
    {"      Batch Dnld: 1  Bytes: 76526  Avg. CPS: 1877", 0x0E},
    {"      Support (1) Conference Joined", 0x02},
    {"      Bulletin Read: 3", 0x03},
    {"      Batch Upld: 1  Bytes: 1000", 0x0F},

    {"      Logon Attempted, Download Completed", 0x0C},
    {"      Comment: *******", 0x06},
    {"      (A) (B) not found", 0x0B},
    {"      Message Left: Aborted using Z", 0x09},
    {"      download completed", 0x07},
    {"", 0x07},
    {std::string(53, ' ') + "Completed", 0x0F},  // ends in the 62nd character
    {"      File (FOO.ZIP) not foun", 0x07},
    {"      Upload Aborted usin", 0x07},
};

TEST(ColorOfLine, TakesTheColourOfTheFirstFragmentRowFound) {
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.line);
    clear_line_table();
    // Seven asterisks are enough for 0x06, so a lookup that read slot 0 instead of the slot in
    // color_line would fail the cases that expect another colour.
    std::strcpy(line_table[0], "*******");  // a line the caller did not ask for
    // strcpy has no bound of its own, so the length has to be checked before the copy.
    ASSERT_LE(c.line.size(), static_cast<std::size_t>(LINE_TEXT_LEN));
    std::strcpy(line_table[5], c.line.c_str());
    color_line = 5;
    EXPECT_EQ(color_of_line(), c.attr);
    EXPECT_EQ(line_attr, c.attr);
  }
  clear_line_table();
}

}  // namespace
