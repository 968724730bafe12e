#pragma once

#include <cstdint>

namespace gen {

struct CivilDate {
  int year;
  unsigned month;
  unsigned day;
};

// The board's wall clock, in whole minutes; it only moves forward.
class BoardClock {
 public:
  // Starts at 00:00 on the given day.
  explicit BoardClock(CivilDate start);

  void advance(std::uint64_t minutes) { minutes_ += minutes; }

  std::uint64_t minutes() const { return minutes_; }
  unsigned hour() const { return static_cast<unsigned>(minutes_ / 60 % 24); }
  unsigned minute() const { return static_cast<unsigned>(minutes_ % 60); }
  std::uint64_t day_number() const { return minutes_ / (24 * 60); }
  CivilDate date() const;

 private:
  std::int64_t epoch_day_;  // days since 1970-01-01 of the start day
  std::uint64_t minutes_ = 0;
};

}  // namespace gen
