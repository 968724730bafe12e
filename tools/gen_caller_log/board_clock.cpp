/*
 * Turns the board's running minute count into calendar dates. The constructor stores the start day
 * as a day number, and date() adds the whole days passed and converts the sum back, so the clock
 * itself needs no rules for month ends or leap years.
 */
#include "board_clock.h"

namespace gen {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, and back
// (the well-known era-based conversion).
std::int64_t days_from_civil(CivilDate d) {
  const std::int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t m = d.month;
  // Counting months from March puts the leap day at the end of the year: 1 March is day 0 and 1
  // January day 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

}  // namespace

BoardClock::BoardClock(CivilDate start) : epoch_day_(days_from_civil(start)) {}

CivilDate BoardClock::date() const {
  return civil_from_days(epoch_day_ + static_cast<std::int64_t>(day_number()));
}

}  // namespace gen
