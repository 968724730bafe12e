#include "pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace bench {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// How long the output must stay quiet once the child is seen waiting.
constexpr milliseconds QUIET{20};
// How often the child's state is looked at while it works.
constexpr microseconds POLL_STEP{250};
// Output after this much silence is a new picture: the opening effect pauses
// 20 ms after each of its steps, and a picture is written at once.
constexpr milliseconds PICTURE_GAP{8};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The pointers lead into `strings`, which must outlive them unchanged; execve needs the closing
// null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

double milliseconds_of(const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3; }

}  // namespace

PtyChild::PtyChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   bool answers_queries) {
  if (answers_queries) screen_.on_reply([this](std::string_view reply) { replies_.append(reply); });
  winsize size{};
  size.ws_row = e2e::SCREEN_ROWS;
  size.ws_col = e2e::SCREEN_COLS;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so that pump's read loop ends once the output is drained instead of hanging.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Built before the fork, so the child has no argument lists to allocate between fork and execve.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment;
  const auto arg_pointers = pointers(args);
  const auto env_pointers = pointers(env);

  started_ = Clock::now();
  last_byte_ = started_;
  child_ = fork();
  if (child_ < 0) fail("fork");
  if (child_ == 0) {
    if (login_tty(slave_) != 0) _exit(126);
    // Only the terminal: no descriptor of the bench leaks into the program measured.
    close_range(3, ~0U, 0);
    // A signal mask survives execve, so the program would otherwise inherit the bench's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    _exit(127);
  }
}

PtyChild::~PtyChild() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (child_ > 0 && !reaped_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

bool PtyChild::pump(microseconds wait) {
  pollfd pfd{master_, POLLIN, 0};
  // The whole wait goes into the nanoseconds field, so it must stay under a second: 20 ms gives
  // 20,000,000.
  const timespec timeout{0, static_cast<long>(wait.count()) * 1000};
  if (ppoll(&pfd, 1, &timeout, nullptr) <= 0) return false;
  bool got = false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    const auto now = Clock::now();
    // Must come before feed, while the screen still shows the finished picture. With reads at 0, 1
    // and 21 ms, the third follows a gap of 20 ms and saves what the first two drew.
    if (keep_pictures_ && now - last_byte_ >= PICTURE_GAP && bytes() > 0) pictures_.push_back(picture_of(screen_));
    last_byte_ = now;
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    got = true;
  }
  if (!replies_.empty()) {
    const std::string replies = std::exchange(replies_, {});
    if (write(master_, replies.data(), replies.size()) != static_cast<ssize_t>(replies.size())) fail("answer the child");
  }
  return got;
}

bool PtyChild::input_pending() const {
  int pending = 0;
  return ioctl(slave_, FIONREAD, &pending) == 0 && pending > 0;
}

std::optional<Ready> PtyChild::wait_ready(const ProcSample& since, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pump(POLL_STEP);
    if (input_pending()) continue;
    const ProcSample now = sample();
    // An unchanged switch count means the child may still be in the very wait it was in when
    // `since` was taken.
    if (now.switches == since.switches || !blocked_reading_terminal(child_)) continue;
    // Taken before the quiet check, so that those 20 ms do not add to the measured time.
    const Ready ready{last_byte_, Clock::now()};
    // Whatever it wrote before blocking is drained; a byte after this point
    // means it was not done after all.
    bool more = false;
    while (pump(std::chrono::duration_cast<microseconds>(QUIET))) more = true;
    if (more || !blocked_reading_terminal(child_) || sample().switches != now.switches) continue;
    return ready;
  }
  return std::nullopt;
}

std::optional<Ready> PtyChild::press(std::string_view keys, milliseconds timeout) {
  // Sampled before the write, or a child that reacts at once could switch before the count is
  // taken.
  const ProcSample before = sample();
  while (!keys.empty()) {
    // A full input queue gives EAGAIN; pumping then drains the output, so the child can go on and
    // read.
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n > 0) keys.remove_prefix(static_cast<std::size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR) fail("write to terminal");
    else pump(POLL_STEP);
  }
  return wait_ready(before, timeout);
}

std::vector<Picture> PtyChild::pictures() const {
  std::vector<Picture> all = pictures_;
  all.push_back(picture_of(screen_));
  return all;
}

Idle PtyChild::watch_idle(milliseconds span) {
  const ProcSample before = sample();
  const std::size_t bytes_before = bytes();
  const auto end = Clock::now() + span;
  while (Clock::now() < end) pump(std::chrono::duration_cast<microseconds>(milliseconds(10)));
  const ProcSample after = sample();
  return Idle{bytes() - bytes_before, after.cpu_ns - before.cpu_ns, after.switches - before.switches};
}

std::optional<Usage> PtyChild::quit(std::string_view keys, milliseconds timeout) {
  const long peak = peak_rss_kib(child_);
  ResidentParts resident = resident_parts_kib(child_);
  const std::size_t bytes_before = bytes();
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) fail("write to terminal");
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pump(std::chrono::duration_cast<microseconds>(milliseconds(1)));
    int status = 0;
    rusage usage{};
    const pid_t got = wait4(child_, &status, WNOHANG, &usage);
    if (got != child_) continue;
    reaped_ = true;
    while (pump(std::chrono::duration_cast<microseconds>(milliseconds(20)))) {
    }
    Usage out;
    out.cpu_ms = milliseconds_of(usage.ru_utime) + milliseconds_of(usage.ru_stime);
    out.peak_rss_kib = peak;
    out.resident = std::move(resident);
    out.quit_bytes = bytes() - bytes_before;
    out.exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
  }
  return std::nullopt;
}

}  // namespace bench
