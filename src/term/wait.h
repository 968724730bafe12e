// The program's one wait: for the first of a few descriptors to be ready,
// for at most a time limit, in one poll.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>

namespace term {

// What a descriptor is waited for.
enum class Ready { to_read, to_write };

struct Awaited {
  int fd;
  Ready ready;
};

// The most descriptors one wait takes.
constexpr std::size_t MOST_AWAITED = 8;

// What ended a wait.
struct Woken {
  enum class By {
    descriptor,   // awaited[index] is ready
    time_limit,
    interrupted,  // by a signal, before any was ready
    failure,      // the poll itself failed
  };
  By by;
  std::size_t index = 0;
};

// Waits at most `timeout` (negative: no limit) for one of the first
// MOST_AWAITED of `awaited`; of those ready, names the first. A descriptor
// that has hung up or failed is ready for either.
Woken wait_for(std::span<const Awaited> awaited, std::chrono::microseconds timeout);

}  // namespace term
