#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "call_maker.h"
#include "prng.h"
#include "record.h"

namespace gen {

struct LogOptions {
  std::uint64_t records = 3000;
  std::uint64_t seed = 1;
  std::uint32_t malformed_ppm = 0;  // chance per record of a damaged one
  bool short_tail = false;          // end the file with a partial record
};

// The records of one generated log in file order, oldest first. The damage
// of malformed records comes from a random stream of its own, so a log with
// them is the same log as the clean one apart from the damaged bytes.
class LogStream {
 public:
  explicit LogStream(const LogOptions& options);

  // Writes the next `count` records, count * 64 bytes, to `dest`.
  void fill(char* dest, std::size_t count);

  // The bytes that follow the last whole record: nothing, or with
  // short_tail the first 1 to 63 bytes of one more record.
  std::string tail();

 private:
  const Record& next_record();
  void damage(Record& record);

  LogOptions options_;
  CallMaker calls_;
  Prng damage_prng_;
  std::vector<Record> pending_;
  std::size_t pending_next_ = 0;
  Record current_{};
};

}  // namespace gen
