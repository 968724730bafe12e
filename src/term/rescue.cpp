#include "rescue.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace term::rescue {
namespace {

// Two buffers, so a new set of strings is written while the handler may read the other.
struct Strings {
  char bytes[512] = {};
  std::size_t size = 0;
};
Strings strings[2];
volatile std::sig_atomic_t current = 0;
// Set and read only with the fatal signals blocked, or in their handler.
char unfinished[64];
std::size_t unfinished_size = 0;
volatile std::sig_atomic_t rescue_fd = -1;
termios saved_modes{};
volatile std::sig_atomic_t have_modes = 0;

// The signals that end the run, then those of a crash (a failed assertion,
// a bad access), which give the terminal back too before the core dump.
constexpr int FATAL_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t FIRST_CRASH_SIGNAL = 4;
struct sigaction previous_actions[std::size(FATAL_SIGNALS)];
bool installed = false;

// Made once: every write of a picture blocks them.
const sigset_t& fatal_set() {
  static const sigset_t set = [] {
    sigset_t made;
    sigemptyset(&made);
    for (int sig : FATAL_SIGNALS) sigaddset(&made, sig);
    return made;
  }();
  return set;
}

// Gives the terminal back, then lets the signal's default action end the
// process, so the parent sees it killed by that signal.
extern "C" void on_fatal_signal(int sig) {
  const int saved_errno = errno;
  give_back_now();
  signal(sig, SIG_DFL);
  raise(sig);  // blocked while this handler runs; delivered on return
  errno = saved_errno;
}

void store(std::string_view restore) {
  const int next = 1 - current;
  Strings& s = strings[next];
  s.size = std::min(restore.size(), sizeof s.bytes);
  std::memcpy(s.bytes, restore.data(), s.size);
  current = next;
}

// Writes what the terminal takes now; the descriptor never blocks, so a
// terminal that reads nothing gets nothing, and the modes go back all the
// same. False when it did not take all.
bool write_now(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else return false;
  }
  return true;
}

}  // namespace

void give_back_now() {
  const int fd = rescue_fd;
  if (fd < 0) return;
  const Strings& s = strings[current];
  if (!(write_now(fd, unfinished, unfinished_size) && write_now(fd, s.bytes, s.size))) {
    // No room left for them: what waits for the terminal in the system's
    // buffers, pictures that nobody has seen, is dropped to make it. What
    // the terminal side holds already may end inside a sequence, which CAN
    // cancels (and means nothing outside one), so the strings are read whole.
    static constexpr char CANCEL = 0x18;
    tcflush(fd, TCOFLUSH);
    if (write_now(fd, &CANCEL, 1)) write_now(fd, s.bytes, s.size);
  }
  unfinished_size = 0;
  if (have_modes) tcsetattr(fd, TCSANOW, &saved_modes);
}

void set_unfinished(std::string_view rest) {
  unfinished_size = std::min(rest.size(), sizeof unfinished);
  // An empty view may have no data at all, which memcpy must not be given.
  if (unfinished_size > 0) std::memcpy(unfinished, rest.data(), unfinished_size);
}

void arm(int fd, const termios& modes, std::string_view restore) {
  store(restore);
  update_modes(modes);
  rescue_fd = fd;
  if (installed) return;
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  action.sa_mask = fatal_set();
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(FATAL_SIGNALS); ++i) {
    sigaction(FATAL_SIGNALS[i], nullptr, &previous_actions[i]);
    // A signal the user chose to ignore (nohup) stays ignored, and a crash
    // that someone else already handles (a sanitizer) stays theirs.
    if (previous_actions[i].sa_handler == SIG_IGN) continue;
    if (i >= FIRST_CRASH_SIGNAL && previous_actions[i].sa_handler != SIG_DFL) continue;
    sigaction(FATAL_SIGNALS[i], &action, nullptr);
  }
  installed = true;
}

void update(std::string_view restore) { store(restore); }

void update_modes(const termios& modes) {
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &fatal_set(), &previous);
  saved_modes = modes;
  have_modes = 1;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void disarm() {
  rescue_fd = -1;
  if (!installed) return;
  for (std::size_t i = 0; i < std::size(FATAL_SIGNALS); ++i) sigaction(FATAL_SIGNALS[i], &previous_actions[i], nullptr);
  installed = false;
}

HoldFatalSignals::HoldFatalSignals() { sigprocmask(SIG_BLOCK, &fatal_set(), &previous_); }

HoldFatalSignals::~HoldFatalSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace term::rescue
