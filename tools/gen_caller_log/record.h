#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gen {

inline constexpr std::size_t kRecordSize = 64;
inline constexpr std::size_t kTextLength = 62;

// One caller-log record: 62 text bytes padded with blanks, then CR LF.
using Record = std::array<char, kRecordSize>;

// Writes the text of one record left to right. Text past the 62nd byte is
// cut off, as the board did; whatever is not written stays blank.
class LineBuilder {
 public:
  explicit LineBuilder(Record& record);

  LineBuilder& text(std::string_view s);
  LineBuilder& number(std::uint64_t n);
  LineBuilder& two_digits(unsigned n);
  LineBuilder& indent();  // event lines under a call start with six blanks

 private:
  void put(char c) {
    if (length_ < kTextLength) record_[length_++] = c;
  }

  Record& record_;
  std::size_t length_ = 0;
};

}  // namespace gen
