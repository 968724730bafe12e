#include "log/load_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/startup.h"
#include "kit/window.h"
#include "log/line_table.h"
#include "sys/file.h"

namespace {

constexpr int NOTICE_ATTR = 0xCE;   // blinking yellow on red
constexpr int CLEARED_ATTR = 0x0F;  // white on black
constexpr int NOTICE_ROW = 8;

// The notice is a 29-column block: a blank row, the words, a blank row.
constexpr char NOTICE_BLANK_ROW[] = "                             \n";
constexpr char NOTICE_TEXT_ROW[] = " Loading File... Please wait \n";
static_assert(sizeof NOTICE_BLANK_ROW == sizeof NOTICE_TEXT_ROW);

}  // namespace

// Fills the line table with the newest records of the log, oldest in slot 0.
// The loader stops once every counted slot is filled: records the board
// appends meanwhile would not be shown anyway.
void load_log() {
  // A count outside the table would overrun it; the start-up never sets one.
  const int lines = std::clamp<std::int32_t>(num_lines, 0, MAX_LINES);
  // 64-bit: the records are counted back from the end of a log of any size.
  const std::int64_t offset = -static_cast<std::int64_t>(lines) * RECORD_SIZE;

  kit::set_window_attr(NOTICE_ATTR);
  kit::window_goto(NOTICE_ROW, 1);
  kit::window_puts_centred(NOTICE_BLANK_ROW);
  kit::window_puts_centred(NOTICE_TEXT_ROW);
  kit::window_puts_centred(NOTICE_BLANK_ROW);

  if (sys::file_seek_end(log_fd, offset) == -1) {
    // The run goes on with an empty table; the message stays on screen.
    kit::window_puts_centred("Seek error while loading buffer!!");
    return;
  }

  char record[RECORD_SIZE];
  for (int slot = 0; slot < lines; ++slot) {
    const int delivered = sys::file_read_text(log_fd, record, RECORD_SIZE);
    if (delivered <= 0) break;  // end of the data, or a read that failed
    // The line is the first 62 bytes delivered, up to a NUL among them.
    record[std::min(delivered, LINE_TEXT_LEN)] = '\0';
    std::strcpy(line_table[slot], record);
  }

  sys::file_close(log_fd);
  kit::clear_window(CLEARED_ATTR);
}
