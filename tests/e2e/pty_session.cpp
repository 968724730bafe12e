#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

int open_for_output(const std::optional<std::filesystem::path>& file) {
  if (!file) return -1;
  const int fd = open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("open " + file->string());
  return fd;
}

// The child's side of the fork: nothing here may return.
[[noreturn]] void exec_child(int master, int slave, int out_fd, int err_fd, char* const argv[],
                             char* const envp[]) {
  close(master);
  if (login_tty(slave) != 0) _exit(126);
  if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
  if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);

  // The test runner's own signal handling must not leak into the program under test.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) {
    signal(sig, SIG_DFL);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

struct Flag {
  const char* name;
  tcflag_t termios::*field;
  tcflag_t mask;
};

const Flag MODE_FLAGS[] = {
    {"BRKINT", &termios::c_iflag, BRKINT}, {"ICRNL", &termios::c_iflag, ICRNL},
    {"IGNCR", &termios::c_iflag, IGNCR},   {"INLCR", &termios::c_iflag, INLCR},
    {"INPCK", &termios::c_iflag, INPCK},   {"ISTRIP", &termios::c_iflag, ISTRIP},
    {"IXON", &termios::c_iflag, IXON},     {"IXOFF", &termios::c_iflag, IXOFF},
    {"OPOST", &termios::c_oflag, OPOST},   {"ONLCR", &termios::c_oflag, ONLCR},
    {"ICANON", &termios::c_lflag, ICANON}, {"ECHO", &termios::c_lflag, ECHO},
    {"ECHOE", &termios::c_lflag, ECHOE},   {"ECHOK", &termios::c_lflag, ECHOK},
    {"ECHONL", &termios::c_lflag, ECHONL}, {"ISIG", &termios::c_lflag, ISIG},
    {"IEXTEN", &termios::c_lflag, IEXTEN}, {"TOSTOP", &termios::c_lflag, TOSTOP},
    {"PARENB", &termios::c_cflag, PARENB}, {"CSIZE", &termios::c_cflag, CSIZE},
};

struct ControlChar {
  const char* name;
  int index;
};

const ControlChar CONTROL_CHARS[] = {
    {"VINTR", VINTR}, {"VQUIT", VQUIT}, {"VSUSP", VSUSP},
    {"VEOF", VEOF},   {"VERASE", VERASE}, {"VKILL", VKILL},
};

}  // namespace

std::map<std::string, std::string> default_environment() {
  const char* path = std::getenv("PATH");
  return {
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"PATH", path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin"},
  };
}

std::string describe(const ExitStatus& status) {
  if (status.exited) return "exited with status " + std::to_string(status.code);
  if (status.signalled) {
    return "killed by signal " + std::to_string(status.signal) + " (" + strsignal(status.signal) + ")";
  }
  return "not ended";
}

void PrintTo(const ExitStatus& status, std::ostream* os) { *os << describe(status); }

std::vector<std::string> mode_differences(const TerminalModes& before, const TerminalModes& after) {
  std::vector<std::string> differences;
  for (const Flag& flag : MODE_FLAGS) {
    const tcflag_t was = before.settings.*flag.field & flag.mask;
    const tcflag_t now = after.settings.*flag.field & flag.mask;
    if (was == now) continue;
    if (flag.mask == CSIZE) {
      differences.push_back(std::string(flag.name) + " changed");
    } else {
      differences.push_back(std::string(flag.name) + ": " + (was ? "on" : "off") + " before, " +
                            (now ? "on" : "off") + " after");
    }
  }
  for (const ControlChar& cc : CONTROL_CHARS) {
    const auto idx = static_cast<std::size_t>(cc.index);
    if (before.settings.c_cc[idx] != after.settings.c_cc[idx]) {
      differences.push_back(std::string(cc.name) + ": " + std::to_string(before.settings.c_cc[idx]) +
                            " before, " + std::to_string(after.settings.c_cc[idx]) + " after");
    }
  }
  return differences;
}

PtySession::PtySession(const std::string& program, SpawnOptions options) {
  winsize size{};
  size.ws_row = SCREEN_ROWS;
  size.ws_col = SCREEN_COLS;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (tcgetattr(slave_, &modes_before_.settings) != 0) fail("tcgetattr");

  // Answers to the program's status queries go back once the emulator is done with the input.
  screen_.on_reply([this](std::string_view reply) { replies_.append(reply); });

  // Everything the child needs is built before the fork.
  std::vector<std::string> arg_strings{program};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : options.environment) env_strings.push_back(name + "=" + value);
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const int out_fd = open_for_output(options.stdout_file);
  const int err_fd = open_for_output(options.stderr_file);

  child_ = fork();
  if (child_ < 0) fail("fork");
  if (child_ == 0) exec_child(master_, slave_, out_fd, err_fd, argv.data(), envp.data());

  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
}

PtySession::~PtySession() {
  if (child_ > 0 && running()) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::send(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n > 0) {
      keys.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      fail("write to terminal");
    } else {
      // The child is not reading yet; keep its output moving so neither side stalls.
      pump(milliseconds(10));
    }
  }
}

bool PtySession::pump(milliseconds wait) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, static_cast<int>(wait.count())) <= 0) return false;
  bool got = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    got = true;
  }
  if (!replies_.empty()) send(std::exchange(replies_, {}));
  return got;
}

void PtySession::reap() {
  if (!running()) return;
  int raw = 0;
  if (waitpid(child_, &raw, WNOHANG) != child_) return;
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signalled = true;
    status.signal = WTERMSIG(raw);
  }
  status_ = status;
}

bool PtySession::wait_until(const std::function<bool()>& done, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (!running() && drained_) return false;  // nothing more will come
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds(0)) return false;
    pump(std::min(left, milliseconds(50)));
    reap();
    if (!running() && !drained_) {
      // The last bytes may reach the master a moment after the exit.
      while (pump(milliseconds(100))) {
      }
      drained_ = true;
    }
  }
}

bool PtySession::wait_for_exit(milliseconds timeout) {
  return wait_until([this] { return !running() && drained_; }, timeout);
}

bool PtySession::wait_for_text(int row, std::string_view utf8, milliseconds timeout) {
  return wait_until(
      [&] { return screen_.row_text(row).find(utf8) != std::string::npos; }, timeout);
}

TerminalModes PtySession::modes_now() const {
  TerminalModes modes;
  tcgetattr(slave_, &modes.settings);
  return modes;
}

}  // namespace e2e
