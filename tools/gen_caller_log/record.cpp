/*
 * Fills one fixed-size record: the constructor blanks it and sets the line end, then chained calls
 * append text up to the length limit.
 */
#include "record.h"

namespace gen {

LineBuilder::LineBuilder(Record& record) : record_(record) {
  record_.fill(' ');
  record_[kTextLength] = '\r';
  record_[kTextLength + 1] = '\n';
}

LineBuilder& LineBuilder::text(std::string_view s) {
  for (char c : s) put(c);
  return *this;
}

// Digits come out lowest first and are written in reverse. The largest 64-bit value needs all 20
// places, and zero still prints "0".
LineBuilder& LineBuilder::number(std::uint64_t n) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) put(digits[--count]);
  return *this;
}

// Keeps only the last two digits: 1991 gives "91", 7 gives "07".
LineBuilder& LineBuilder::two_digits(unsigned n) {
  put(static_cast<char>('0' + n / 10 % 10));
  put(static_cast<char>('0' + n % 10));
  return *this;
}

LineBuilder& LineBuilder::indent() { return text("      "); }

}  // namespace gen
