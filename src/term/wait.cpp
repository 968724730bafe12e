#include "wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace term {

Woken wait_for(std::span<const Awaited> awaited, std::chrono::microseconds timeout) {
  pollfd fds[MOST_AWAITED];
  const std::size_t count = std::min(awaited.size(), MOST_AWAITED);
  for (std::size_t i = 0; i < count; ++i) {
    fds[i] = {awaited[i].fd, static_cast<short>(awaited[i].ready == Ready::to_read ? POLLIN : POLLOUT), 0};
  }
  // To the microsecond: the pauses of the opening effect are this wait.
  const timespec limit{static_cast<time_t>(timeout.count() / 1000000), static_cast<long>(timeout.count() % 1000000) * 1000};
  const int n = ppoll(fds, count, timeout.count() < 0 ? nullptr : &limit, nullptr);
  if (n == 0) return {Woken::By::time_limit};
  if (n < 0) return {errno == EINTR ? Woken::By::interrupted : Woken::By::failure};
  for (std::size_t i = 0; i < count; ++i) {
    if (fds[i].revents != 0) return {Woken::By::descriptor, i};
  }
  return {Woken::By::failure};  // a count of ready descriptors, none of them named
}

}  // namespace term
