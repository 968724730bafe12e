#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A file under /proc, whose size says nothing of what it holds.
std::string read_proc(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The numbers of poll and ppoll; elsewhere than on x86-64 the program is never seen asleep,
// so nothing counts as settled and the limits decide.
#if defined(__x86_64__)
constexpr long POLL = 7, PPOLL = 271;
#else
constexpr long POLL = -1, PPOLL = -1;
#endif

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// `bytes` without its REPs (ESC [ digits b); the start of a sequence that the read cut off
// waits in `pending` for the rest.
std::string without_repeats(std::string& pending, std::string_view bytes) {
  std::string in = std::exchange(pending, {});
  in.append(bytes);
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '\x1b') {
      out += in[i++];
      continue;
    }
    std::size_t j = i + 1;
    if (j == in.size()) break;
    if (in[j] != '[') {
      out += in[i++];
      continue;
    }
    ++j;
    while (j < in.size() && in[j] >= '0' && in[j] <= '9') ++j;
    if (j == in.size()) break;
    if (in[j] == 'b') {
      i = j + 1;  // taken out
      continue;
    }
    out.append(in, i, j - i);
    i = j;
  }
  pending.assign(in, i, std::string::npos);
  return out;
}

int open_for_output(const std::optional<std::filesystem::path>& file) {
  if (!file) return -1;
  const int fd = open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("open " + file->string());
  return fd;
}

std::chrono::microseconds cpu_time_of(const rusage& usage) {
  const auto micros = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// What the rig's shell tells the test: first the program's process id, then each change of
// the program's state as wait4() gave it.
struct ShellReport {
  int raw_status;  // NAMES_THE_PROGRAM in the first report
  pid_t program;
  long long cpu_micros;
};
constexpr int NAMES_THE_PROGRAM = -1;

void write_report(int fd, const ShellReport& report) {
  while (write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// What the program gets from its parent: no blocked signal, the default for each, except
// those the test wants ignored.
[[noreturn]] void exec_program(char* const argv[], char* const envp[], const std::vector<int>& ignored) {
  // The test runner's own signal handling must not leak into the program under test.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGTTOU, SIGTTIN}) {
    signal(sig, SIG_DFL);
  }
  for (const int sig : ignored) signal(sig, SIG_IGN);
  // A program killed by SIGQUIT leaves no core file in the build tree.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  execve(argv[0], argv, envp);
  _exit(127);
}

// A job-control shell in miniature, leading the terminal's session: it starts the program as
// a foreground job, reports each change of its state, takes the terminal back when the
// program stops, and on "f" does what `fg` does.
[[noreturn]] void run_job_shell(char* const argv[], char* const envp[], const std::vector<int>& ignored,
                                int reports, int commands) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int sig : {SIGCHLD, SIGHUP, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
  // An interactive shell's own settings; SIGTTOU ignored also lets it hand the terminal over
  // from the background.
  for (const int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) signal(sig, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) _exit(125);
  if (job == 0) {
    close(reports);
    close(commands);
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    exec_program(argv, envp, ignored);
  }
  // Both sides set the group, so neither order of the two processes can race.
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  write_report(reports, {NAMES_THE_PROGRAM, job, 0});
  for (;;) {
    int raw = 0;
    rusage usage{};
    if (wait4(job, &raw, WUNTRACED | WCONTINUED | WNOHANG, &usage) == job) {
      write_report(reports, {raw, job, cpu_time_of(usage).count()});
      if (WIFEXITED(raw) || WIFSIGNALED(raw)) _exit(0);
      if (WIFSTOPPED(raw)) tcsetpgrp(STDIN_FILENO, getpgrp());
      continue;
    }
    pollfd pfd{commands, POLLIN, 0};
    if (poll(&pfd, 1, 10) <= 0) continue;
    char command = 0;
    const ssize_t n = read(commands, &command, 1);
    if (n == 0) {  // the test has gone
      kill(job, SIGKILL);
      _exit(0);
    }
    if (n == 1 && command == 'f') {
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
    }
  }
}

struct ShellPipes {
  int reports = -1;   // the shell's end
  int commands = -1;  // the shell's end
};

// The child's side of the fork: nothing here may return.
[[noreturn]] void exec_child(int master, int slave, int in_fd, int out_fd, int err_fd, char* const argv[],
                             char* const envp[], const std::vector<int>& ignored, const ShellPipes* shell) {
  close(master);
  if (login_tty(slave) != 0) _exit(126);
  if (in_fd >= 0) dup2(in_fd, STDIN_FILENO);
  if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
  if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);
  if (shell != nullptr) run_job_shell(argv, envp, ignored, shell->reports, shell->commands);
  exec_program(argv, envp, ignored);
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
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  screen_.resize(options.rows, options.cols);
  screen_.take_latin1(options.latin1_terminal);
  answers_mode_queries_ = options.answers_mode_queries;
  ignores_repeat_ = options.ignores_repeat;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (tcgetattr(slave_, &modes_before_.settings) != 0) fail("tcgetattr");

  // Answers to the program's status queries go back once the emulator is done with the input.
  screen_.on_reply([this](std::string_view reply) {
    // A mode report: ESC [ ? mode ; value $ y.
    const bool mode_report = reply.starts_with("\x1b[?") && reply.ends_with("$y");
    if (answers_mode_queries_ || !mode_report) replies_.append(reply);
  });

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

  ShellPipes shell;
  if (options.job_control) {
    int reports[2];
    int commands[2];
    if (pipe2(reports, O_CLOEXEC) != 0 || pipe2(commands, O_CLOEXEC) != 0) fail("pipe");
    shell = {reports[1], commands[0]};
    shell_reports_ = reports[0];
    shell_commands_ = commands[1];
  }

  child_ = fork();
  if (child_ < 0) fail("fork");
  if (child_ == 0) {
    exec_child(master_, slave_, options.stdin_fd.value_or(-1), out_fd, err_fd, argv.data(), envp.data(), options.ignored_signals,
               options.job_control ? &shell : nullptr);
  }

  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  program_ = child_;
  if (options.job_control) {
    close(shell.reports);
    close(shell.commands);
    ShellReport first{};
    if (read(shell_reports_, &first, sizeof first) != sizeof first) fail("read the shell's first report");
    program_ = first.program;
    fcntl(shell_reports_, F_SETFL, fcntl(shell_reports_, F_GETFL) | O_NONBLOCK);
  }
}

PtySession::~PtySession() {
  if (child_ > 0 && running()) {
    kill(program_, SIGKILL);  // the shell, if any, ends with its job
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  close(slave_);
  if (shell_reports_ >= 0) close(shell_reports_);
  if (shell_commands_ >= 0) close(shell_commands_);
}

long PtySession::context_switches() const {
  const std::string status = read_proc("/proc/" + std::to_string(program_) + "/status");
  long total = 0;
  for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
    const std::size_t at = status.find(field);
    if (at == std::string::npos) return -1;
    total += std::strtol(status.c_str() + at + std::strlen(field), nullptr, 10);
  }
  return total;
}

void PtySession::send(std::string_view keys) {
  switches_at_poke_ = context_switches();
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

void PtySession::resize(int rows, int cols) {
  while (pump(milliseconds(0))) {
  }
  screen_.resize(rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  switches_at_poke_ = context_switches();
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtySession::send_signal(int sig) {
  switches_at_poke_ = context_switches();
  if (kill(program_, sig) != 0) fail("kill");
}

void PtySession::note_outside_change() { switches_at_poke_ = context_switches(); }

void PtySession::hang_up() {
  while (pump(milliseconds(0))) {
  }
  close(master_);
  master_ = -1;  // poll() passes over it: the waits still run their time and reap the child
}

void PtySession::resume() {
  const char fg = 'f';
  if (write(shell_commands_, &fg, 1) != 1) fail("write to the shell");
}

bool PtySession::pump(milliseconds wait) {
  if (!reading_) {
    // Nothing is read, but the waits still pass their time, not spin.
    poll(nullptr, 0, static_cast<int>(std::min(wait, milliseconds(10)).count()));
    return false;
  }
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, static_cast<int>(wait.count())) <= 0) return false;
  bool got = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (ignores_repeat_) screen_.feed(without_repeats(unfiltered_, bytes));
    else screen_.feed(bytes);
    got = true;
  }
  if (!replies_.empty()) send(std::exchange(replies_, {}));
  return got;
}

void PtySession::reap() {
  if (!running()) return;
  if (shell_reports_ < 0) {
    int raw = 0;
    rusage usage{};
    if (wait4(child_, &raw, WNOHANG, &usage) == child_) take_status(raw, cpu_time_of(usage));
    return;
  }
  ShellReport report{};
  while (running() && read(shell_reports_, &report, sizeof report) == sizeof report) {
    if (WIFSTOPPED(report.raw_status)) {
      stopped_ = true;
    } else if (WIFCONTINUED(report.raw_status)) {
      stopped_ = false;
    } else {
      take_status(report.raw_status, std::chrono::microseconds(report.cpu_micros));
      waitpid(child_, nullptr, 0);  // the shell ends with its job
    }
  }
}

void PtySession::take_status(int raw, std::chrono::microseconds cpu_time) {
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signalled = true;
    status.signal = WTERMSIG(raw);
  }
  status.cpu_time = cpu_time;
  stopped_ = false;
  status_ = status;
}

void PtySession::drain() {
  // The last bytes may reach the master a moment after the exit or the stop.
  while (pump(milliseconds(100))) {
  }
}

bool PtySession::settled() const {
  if (!replies_.empty()) return false;
  int pending = 0;
  if (ioctl(master_, FIONREAD, &pending) != 0 || pending != 0) return false;  // output not read yet
  return asleep();
}

bool PtySession::asleep() const {
  // In ppoll with no time limit: the viewer's wait for a key, not a pause, not a quiet time.
  return sleeping_in(PPOLL, 2, "0x0");
}

bool PtySession::waits_to_write() const {
  // In poll with no time limit (-1, an int), as only the wait to write is.
  return sleeping_in(POLL, 2, "0xffffffff");
}

bool PtySession::sleeping_in(long call, std::size_t arg, std::string_view value) const {
  if (!running() || stopped_ || call < 0) return false;
  int pending = 0;
  if (ioctl(slave_, FIONREAD, &pending) != 0 || pending != 0) return false;  // keys not read yet
  // Since the last key, resize or signal the program has run and slept again: a key still
  // on its way through the terminal's buffers, with nothing to read yet, is not missed.
  if (switches_at_poke_ >= 0 && context_switches() <= switches_at_poke_) return false;
  const std::string proc = "/proc/" + std::to_string(program_) + "/";
  // Sleeping, not stopped or running.
  const std::string stat = read_proc(proc + "stat");
  const std::size_t comm_end = stat.rfind(')');
  if (comm_end == std::string::npos || comm_end + 2 >= stat.size() || stat[comm_end + 2] != 'S') return false;
  // The call's number, then its arguments.
  const std::string line = read_proc(proc + "syscall");
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < line.size() && fields.size() < arg + 2) {
    const std::size_t end = line.find_first_of(" \n", at);
    fields.push_back(line.substr(at, end - at));
    at = end == std::string::npos ? line.size() : end + 1;
  }
  return fields.size() == arg + 2 && fields[0] == std::to_string(call) && fields[arg + 1] == value;
}

bool PtySession::wait_until(const std::function<bool()>& done, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // How long the program must stay settled before a wait gives up on it.
  constexpr milliseconds SETTLE_TIME{100};
  bool was_settled = false;
  Clock::time_point settled_since{};
  for (;;) {
    if (done()) return true;
    if (!running() && drained_) return false;  // nothing more will come
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds(0)) return false;
    // The program waits for a key with everything it wrote read: the picture has settled,
    // and a different one fails now rather than at the limit. Seen throughout a tenth of a
    // second, so that a wake-up on its way, late on a loaded machine, is not missed.
    if (!settled()) {
      was_settled = false;
    } else if (!was_settled) {
      was_settled = true;
      settled_since = Clock::now();
    } else if (Clock::now() - settled_since >= SETTLE_TIME) {
      return done();
    }
    pump(std::min(left, was_settled ? milliseconds(10) : milliseconds(50)));
    reap();
    if (!running() && !drained_ && reading_) {
      drain();
      drained_ = true;
    }
  }
}

bool PtySession::wait_for_exit(milliseconds timeout) {
  return wait_until([this] { return !running() && drained_; }, timeout);
}

bool PtySession::wait_for_stop(milliseconds timeout) {
  if (!wait_until([this] { return stopped_; }, timeout)) return false;
  drain();
  return true;
}

bool PtySession::wait_for_text(int row, std::string_view utf8, milliseconds timeout) {
  return wait_until(
      [&] { return screen_.row_text(row).find(utf8) != std::string::npos; }, timeout);
}

void PtySession::stall_output(bool stalled) {
  reading_ = !stalled;
  if (!stalled) drain();
}

long PtySession::cpu_ticks() const {
  // utime and stime: the 12th and 13th fields after the command's name.
  const std::string stat = read_proc("/proc/" + std::to_string(program_) + "/stat");
  const std::size_t comm_end = stat.rfind(')');
  if (comm_end == std::string::npos) return -1;
  std::size_t at = comm_end + 2;
  for (int field = 0; field < 11 && at != std::string::npos; ++field) {
    at = stat.find(' ', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return -1;
  char* end = nullptr;
  const long user = std::strtol(stat.c_str() + at, &end, 10);
  const long system = std::strtol(end, nullptr, 10);
  return user + system;
}

long PtySession::bytes_written() const {
  const std::string io = read_proc("/proc/" + std::to_string(program_) + "/io");
  const std::size_t at = io.find("wchar:");
  return at == std::string::npos ? -1 : std::strtol(io.c_str() + at + 6, nullptr, 10);
}

void PtySession::freeze(bool frozen) {
  send_signal(frozen ? SIGSTOP : SIGCONT);
  if (!frozen) return;
  // Stopped once /proc says so: what it wrote before is all there is then.
  const std::string stat_path = "/proc/" + std::to_string(program_) + "/stat";
  for (;;) {
    const std::string stat = read_proc(stat_path);
    const std::size_t comm_end = stat.rfind(')');
    if (comm_end == std::string::npos || comm_end + 2 >= stat.size() || stat[comm_end + 2] == 'T') return;
    poll(nullptr, 0, 1);
  }
}

TerminalModes PtySession::modes_now() const {
  TerminalModes modes;
  tcgetattr(slave_, &modes.settings);
  return modes;
}

}  // namespace e2e
