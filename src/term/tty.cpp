#include "term/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace term {
namespace {

int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t suspend_pending = 0;
struct sigaction previous_winch {}, previous_tstp {};
bool watching = false;

extern "C" void on_display_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) resize_pending = 1;
  else suspend_pending = 1;
  const char byte = 0;
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void drain_wake_pipe() {
  char bytes[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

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
  raw.c_lflag |= ISIG;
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

Tty::Event Tty::wait(std::chrono::microseconds timeout) const {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  const nfds_t count = wake_pipe[0] >= 0 ? 2 : 1;
  // To the microsecond: the pauses of the opening effect are this wait.
  const timespec limit{static_cast<time_t>(timeout.count() / 1000000), static_cast<long>(timeout.count() % 1000000) * 1000};
  for (;;) {
    if (resize_pending || suspend_pending) {
      drain_wake_pipe();
      return Event::signal;
    }
    const int n = ppoll(fds, count, timeout.count() < 0 ? nullptr : &limit, nullptr);
    if (n < 0 && errno == EINTR) continue;  // the flags say whether it was ours
    if (n == 0) return Event::timeout;
    if (n < 0) return Event::input;  // let the read find out what is wrong
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
      // The handler sets its flag before it writes the byte, so the flags
      // say what the bytes meant. A byte left from a signal whose flag was
      // already taken (one that came while the last was handled) is stale:
      // were it left in the pipe, every poll would wake for it at once and
      // the terminal's input would never be read again.
      drain_wake_pipe();
      continue;
    }
    return Event::input;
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

void Tty::watch_signals() {
  if (watching) return;
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_display_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previous_winch);
  sigaction(SIGTSTP, nullptr, &previous_tstp);
  // A shell without job control starts the program with Ctrl-Z ignored.
  if (previous_tstp.sa_handler != SIG_IGN) sigaction(SIGTSTP, &action, nullptr);
  watching = true;
}

void Tty::unwatch_signals() {
  if (!watching) return;
  sigaction(SIGWINCH, &previous_winch, nullptr);
  sigaction(SIGTSTP, &previous_tstp, nullptr);
  watching = false;
  resize_pending = 0;
  suspend_pending = 0;
}

bool Tty::take_resize() {
  const bool pending = resize_pending != 0;
  resize_pending = 0;
  return pending;
}

bool Tty::take_suspend() {
  const bool pending = suspend_pending != 0;
  suspend_pending = 0;
  return pending;
}

void Tty::stop_now() {
  struct sigaction ours {}, plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTSTP, &plain, &ours);
  sigset_t tstp, previous;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &previous);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace term
