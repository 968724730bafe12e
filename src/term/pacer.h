// The ends of a series of pauses, counted from the series' start: the k-th
// pause ends k pauses after it, however late the ones before it ended, so
// that waking late or drawing between two pauses does not add up.
#pragma once

#include <chrono>

namespace term {

class Pacer {
 public:
  // Time on the monotonic clock, as clock_gettime(CLOCK_MONOTONIC) reads it.
  using Time = std::chrono::nanoseconds;

  // When the step-th pause `length` apart ends, asked for at `now`. Step 1
  // begins a series at `now`; so does a later step with no series begun, as
  // though the ones before it had just ended.
  Time deadline(int step, std::chrono::milliseconds length, Time now) {
    if (step < 1) step = 1;
    if (step == 1 || !begun_) {
      first_ = now - length * (step - 1);
      begun_ = true;
    }
    return first_ + length * step;
  }

 private:
  Time first_{};
  bool begun_ = false;
};

}  // namespace term
