// Fuzz target: log bytes through the loader and the colouring, in memory.
// The table must hold what the text-mode rules make of the newest records,
// worked out here on the input bytes themselves, whether the records come
// in one read or, after a failed read, record by record; and every line
// must get a visible colour. No window is open, so the loader's notice and
// clear draw nothing: the whole-program target covers those.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tarnwick/app/reset_program.h"
#include "tarnwick/app/startup.h"
#include "tarnwick/log/color_of_line.h"
#include "tarnwick/log/load_log.h"
#include "memory_log.h"
#include "tarnwick/sys/faults.h"
#include "tarnwick/sys/file.h"

namespace {

// The line that one record's 64 bytes give: CRs dropped, the data ended by
// a Ctrl-Z, at most LINE_TEXT_LEN characters, ended by a NUL.
std::string_view line_of(std::string_view record, char (&line)[RECORD_SIZE]) {
  std::size_t length = 0;
  for (char byte : record) {
    if (byte == '\x1a') break;
    if (byte != '\r') line[length++] = byte;
  }
  const std::string_view delivered(line, std::min<std::size_t>(length, LINE_TEXT_LEN));
  return delivered.substr(0, delivered.find('\0'));
}

// Where the newest `lines` records start: counted from the end, unless the
// log ends in neither a whole record nor CR LF (a record still being
// written), when its whole records are counted from the start.
std::int64_t first_record(std::string_view log, int lines) {
  const auto length = static_cast<std::int64_t>(log.size());
  const std::int64_t back = std::int64_t{lines} * RECORD_SIZE;
  if (lines > 0 && length % RECORD_SIZE != 0 && length >= 2 && log.substr(log.size() - 2) != "\r\n")
    return length / RECORD_SIZE * RECORD_SIZE - back;
  return length - back;
}

// Opens the log as start-up leaves it, open and counted, and loads it.
// With `fault_at` >= 0 the read of that record fails once and is retried,
// so the records from it on come by record reads instead of the one read.
void load(const MemoryLog& log, int fault_at) {
  reset_program();
  log_fd = sys::file_open_shared(log.path());
  if (log_fd < 0) std::abort();
  num_lines = lines_to_load(sys::file_length(log_fd));
  if (fault_at >= 0) {
    sys::set_fault_injector([fault_at, reads = 0](sys::Op op) mutable {
      return op == sys::Op::read && reads++ == fault_at ? EIO : 0;
    });
    sys::set_critical_handler([](sys::Op, int) { return sys::CriticalAnswer::retry; });
  }
  load_log();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryLog log;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  log.hold(bytes);

  // Both ways of reading give the same table.
  for (const bool with_fault : {false, true}) {
    // The last byte picks the read that fails: every 100th record.
    load(log, with_fault ? (size > 0 ? data[size - 1] % 8 * 100 : 0) : -1);
    const std::int64_t first = first_record(bytes, num_lines);
    char line[RECORD_SIZE];
    for (int slot = num_lines; slot < MAX_LINES; ++slot)
      if (line_table[slot][0] != '\0') std::abort();
    for (int slot = 0; slot < num_lines; ++slot) {
      const std::string_view got(line_table[slot], strnlen(line_table[slot], RECORD_SIZE));
      const auto at = static_cast<std::size_t>(first + std::int64_t{slot} * RECORD_SIZE);
      if (got != line_of(bytes.substr(at, RECORD_SIZE), line)) std::abort();

      color_line = static_cast<std::int16_t>(slot);
      const std::uint16_t attr = color_of_line();
      // A colour of its own on black, never black on black.
      if (attr == 0 || attr > 0x0F || line_attr != attr) std::abort();
    }
  }
  reset_program();
  return 0;
}
