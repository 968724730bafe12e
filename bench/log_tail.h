// The records of a log the benchmark expects on the screens: the newest
// ones and the very first, read once (the log is only read).
#pragma once

#include <string>
#include <vector>

namespace bench {

struct LogTail {
  std::vector<std::string> newest;  // newest first: each record's CP437 text without its trailing blanks
  std::string first;                // the oldest record's text
  long long records = 0;
};

// Reads the newest `count` records and the first one; throws when it cannot.
LogTail read_log_tail(const std::string& path, int count);

}  // namespace bench
