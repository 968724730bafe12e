/*
 * Reads fixed 64-byte records backwards from the end of a log with positioned reads, so the cost
 * depends on the count asked for and not on the file's size.
 */
#include "log_tail.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bench {
namespace {

constexpr long long RECORD_SIZE = 64;  // 62 text bytes, CR, LF
constexpr std::size_t TEXT_SIZE = 62;

std::string record_text(const char* record) {
  std::string text(record, TEXT_SIZE);
  // For a record of blanks only, npos + 1 wraps to 0 and the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

LogTail read_log_tail(const std::string& path, int count) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + path + ": " + std::strerror(errno));
  LogTail tail;
  tail.records = lseek(fd, 0, SEEK_END) / RECORD_SIZE;
  const long long wanted = std::min<long long>(count, tail.records);
  char record[RECORD_SIZE];
  for (long long i = 0; i < wanted; ++i) {
    // A file of 200 bytes holds 3 records, read at 128, 64 and 0; the 8 bytes left over at the end
    // are ignored.
    if (pread(fd, record, RECORD_SIZE, (tail.records - 1 - i) * RECORD_SIZE) != RECORD_SIZE) break;
    tail.newest.push_back(record_text(record));
  }
  if (tail.records > 0 && pread(fd, record, RECORD_SIZE, 0) == RECORD_SIZE) tail.first = record_text(record);
  close(fd);
  return tail;
}

}  // namespace bench
