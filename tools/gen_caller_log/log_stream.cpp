#include "log_stream.h"

#include <cstring>

namespace gen {
namespace {

constexpr std::uint64_t kDamageStream = 0xC0FFEE1990ULL;

}  // namespace

LogStream::LogStream(const LogOptions& options)
    : options_(options), calls_(options.seed), damage_prng_(options.seed ^ kDamageStream) {}

const Record& LogStream::next_record() {
  if (pending_next_ == pending_.size()) {
    pending_.clear();
    pending_next_ = 0;
    calls_.next_call(pending_);
  }
  current_ = pending_[pending_next_++];
  if (options_.malformed_ppm != 0 && damage_prng_.chance_ppm(options_.malformed_ppm)) {
    damage(current_);
  }
  return current_;
}

// The kinds of damage a loader meets in real logs: a stray CR, a NUL, or an
// end-of-file mark (Ctrl-Z) inside the text bytes.
void LogStream::damage(Record& record) {
  static constexpr char kBadBytes[] = {'\r', '\0', '\x1A'};
  const std::size_t at = damage_prng_.below(kTextLength);
  record[at] = kBadBytes[damage_prng_.below(3)];
}

void LogStream::fill(char* dest, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(dest + i * kRecordSize, next_record().data(), kRecordSize);
  }
}

std::string LogStream::tail() {
  if (!options_.short_tail) return {};
  const Record& record = next_record();
  const std::size_t length = damage_prng_.between(1, kRecordSize - 1);
  return std::string(record.data(), length);
}

}  // namespace gen
