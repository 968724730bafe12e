#include "signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace term::signal_pipe {
namespace {

int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t suspend_pending = 0;
struct sigaction previous_winch {}, previous_tstp {};
bool watching = false;

extern "C" void on_display_signal(int sig) {
  // The signal may land between a failed call and the check of its errno.
  const int saved_errno = errno;
  if (sig == SIGWINCH) resize_pending = 1;
  else suspend_pending = 1;
  const char byte = 0;
  // On a full pipe the write fails at once instead of blocking, and the bytes already there still
  // wake the poll.
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

int wake_fd() { return wake_pipe[0]; }

bool pending() { return resize_pending != 0 || suspend_pending != 0; }

void drain() {
  char bytes[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

void watch() {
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

void unwatch() {
  if (!watching) return;
  sigaction(SIGWINCH, &previous_winch, nullptr);
  sigaction(SIGTSTP, &previous_tstp, nullptr);
  watching = false;
  resize_pending = 0;
  suspend_pending = 0;
}

bool take_resize() {
  const bool pending = resize_pending != 0;
  resize_pending = 0;
  return pending;
}

bool take_suspend() {
  const bool pending = suspend_pending != 0;
  suspend_pending = 0;
  return pending;
}

void stop_now() {
  struct sigaction ours {}, plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  // Under our own handler raise() would only set the flag again.
  sigaction(SIGTSTP, &plain, &ours);
  sigset_t tstp, previous;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // Were SIGTSTP blocked, raise() would leave it pending and return without stopping.
  sigprocmask(SIG_UNBLOCK, &tstp, &previous);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace term::signal_pipe
