#include "tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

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

std::size_t Tty::read(std::uint8_t* buffer, std::size_t size) const {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return SIZE_MAX;
    return 0;  // end of file or an I/O error: the terminal has gone
  }
}

}  // namespace term
