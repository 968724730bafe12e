#include "tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "signal_pipe.h"

namespace term {

Tty::~Tty() {
  if (fd_ >= 0) close(fd_);
}

bool Tty::open() {
  if (fd_ >= 0) return true;
  // Never blocking: a terminal that stops reading (a stalled link) must not
  // hold a write, nor the rescue's, for ever.
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  if (!isatty(fd)) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool Tty::size(int& rows, int& cols) const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

bool Tty::save_modes() { return tcgetattr(fd_, &saved_) == 0; }

void Tty::set_raw() const {
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | INPCK | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  // Ctrl-C and Ctrl-\ drop nothing that is on its way to the terminal: the
  // rescue knows where its output stops only if it stays.
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSADRAIN, &raw);
}

void Tty::restore_modes() const { tcsetattr(fd_, TCSADRAIN, &saved_); }

long Tty::write_some(std::string_view bytes) const {
  for (;;) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

void Tty::wait_writable() const {
  pollfd pfd{fd_, POLLOUT, 0};
  while (poll(&pfd, 1, -1) < 0 && errno == EINTR) {
  }
}

Tty::Event Tty::wait(std::chrono::microseconds timeout, bool writable, std::span<const int> watched) const {
  const int wake = signal_pipe::wake_fd();
  pollfd fds[2 + MOST_WATCHED] = {{fd_, static_cast<short>(writable ? POLLIN | POLLOUT : POLLIN), 0}, {wake, POLLIN, 0}};
  const std::size_t extra = std::min(watched.size(), MOST_WATCHED);
  for (std::size_t i = 0; i < extra; ++i) fds[2 + i] = {watched[i], POLLIN, 0};
  // With no signal pipe its place is left to a descriptor that is never ready.
  if (wake < 0) fds[1].fd = -1;
  const nfds_t count = 2 + extra;
  // To the microsecond: the pauses of the opening effect are this wait.
  const timespec limit{static_cast<time_t>(timeout.count() / 1000000), static_cast<long>(timeout.count() % 1000000) * 1000};
  for (;;) {
    if (signal_pipe::pending()) {
      signal_pipe::drain();
      return Event::signal;
    }
    const int n = ppoll(fds, count, timeout.count() < 0 ? nullptr : &limit, nullptr);
    if (n < 0 && errno == EINTR) continue;  // the flags say whether it was ours
    if (n == 0) return Event::timeout;
    if (n < 0) return Event::input;  // let the read find out what is wrong
    if ((fds[1].revents & POLLIN) != 0) {
      // The handler sets its flag before it writes the byte, so the flags
      // say what the bytes meant. A byte left from a signal whose flag was
      // already taken (one that came while the last was handled) is stale:
      // were it left in the pipe, every poll would wake for it at once and
      // the terminal's input would never be read again.
      signal_pipe::drain();
      continue;
    }
    // Input, or a terminal that has gone (the read finds out), comes first.
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) return Event::input;
    if ((fds[0].revents & POLLOUT) != 0) return Event::writable;
    return Event::watched;
  }
}

std::size_t Tty::read(std::uint8_t* buffer, std::size_t size) const {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return SIZE_MAX;
    return 0;  // end of file or an I/O error: the terminal has gone
  }
}

}  // namespace term
