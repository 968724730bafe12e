// A program run in a pseudo-terminal of its own, its output read into a terminal emulator.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vterm_screen.h"

namespace e2e {

// Generous: a slow or sanitised build must never fail a test on time alone.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{15000};

// TERM=xterm-256color, a UTF-8 locale and the caller's PATH; nothing else.
std::map<std::string, std::string> default_environment();

struct SpawnOptions {
  std::vector<std::string> args = {};                               // after the program's name
  std::optional<std::filesystem::path> stdout_file = std::nullopt;  // else the terminal
  std::optional<std::filesystem::path> stderr_file = std::nullopt;  // else the terminal
  // A descriptor of the test's (the read end of a pipe) as standard input; else the terminal.
  std::optional<int> stdin_fd = std::nullopt;
  std::map<std::string, std::string> environment = default_environment();
  int rows = SCREEN_ROWS;  // the terminal's size at the start
  int cols = SCREEN_COLS;
  // Signals the program starts with ignored, as `nohup` leaves SIGHUP.
  std::vector<int> ignored_signals = {};
  // Under a small job-control shell of the rig's own, as a user's shell starts it: the program
  // in a process group of its own in the terminal's foreground, so that Ctrl-Z can stop it
  // (a process group whose parent is outside the session is orphaned, and the kernel drops
  // the terminal's stop signals for it). Otherwise the program leads the session itself.
  bool job_control = false;
  // The terminal answers the program's mode queries, as the emulator does; a terminal that
  // knows none of them (the Linux console, screen) says nothing.
  bool answers_mode_queries = true;
  // The terminal shows its input as Latin-1 instead of UTF-8.
  bool latin1_terminal = false;
  // The terminal ignores REP (CSI n b), as mosh's does under xterm's entry.
  bool ignores_repeat = false;
};

struct ExitStatus {
  bool exited = false;     // by exit(), with `code`
  int code = -1;
  bool signalled = false;  // killed by `signal`
  int signal = 0;
  std::chrono::microseconds cpu_time{0};  // user and system time of the whole run
};
std::string describe(const ExitStatus& status);
void PrintTo(const ExitStatus& status, std::ostream* os);

// The terminal's modes that a full-screen program changes and must put back.
struct TerminalModes {
  termios settings{};
};
// Each difference as "ECHO: on before, off after"; empty when they agree.
std::vector<std::string> mode_differences(const TerminalModes& before, const TerminalModes& after);

class PtySession {
 public:
  // Starts `program` in a new 80 x 25 pseudo-terminal that is its controlling terminal.
  PtySession(const std::string& program, SpawnOptions options = {});
  // Kills the child if it still runs.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types raw bytes at the terminal: "\x1b[B" Down, "\x1b[6~" PgDn, "\x1bx" Alt-X.
  void send(std::string_view keys);

  // Resizes the terminal; the kernel sends SIGWINCH to its foreground. Output already written
  // lands at the old size, all later output at the new one.
  void resize(int rows, int cols);
  // kill() to the program itself.
  void send_signal(int sig);
  // Something outside the terminal that the program watches (a file it follows) is about
  // to change: a wait counts the program settled only once it has run and slept again since.
  void note_outside_change();
  // The terminal stops reading the program's output, as a link that hangs does: the
  // program's writes fill the terminal's buffers, then find nothing taken. Taking it again
  // reads at once all that waited.
  void stall_output(bool stalled);
  // Closes the terminal's master side under the program, as a closed terminal window or a
  // dropped connection does. The screen keeps what it showed; nothing more can be sent.
  void hang_up();

  // Reads the child's output until `done` holds, the child has exited and its output
  // is drained, the program has settled (see settled()) without `done`, or the timeout
  // passes. Returns whether `done` held.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Until the child has exited and all it wrote is on the screen.
  bool wait_for_exit(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Until `utf8` appears somewhere on row `row`.
  bool wait_for_text(int row, std::string_view utf8, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

  bool running() const { return !status_.has_value(); }
  // The program waits for a key, with nothing on its way to it or from it: whatever it
  // shows now stays until a key comes.
  bool settled() const;
  // The program sleeps in its wait for a key (not a pause, not a quiet time), with every key
  // sent read, since the last key, resize or signal; what it wrote may not be read yet.
  bool asleep() const;
  // Likewise, but in its wait for the terminal to take more of its output.
  bool waits_to_write() const;
  // The program's process.
  pid_t pid() const { return program_; }
  // The CPU time the program has used so far, user and system, in clock ticks.
  long cpu_ticks() const;
  // The bytes that the program's writes have handed over so far: what the terminal's
  // buffers took of its output.
  long bytes_written() const;
  // Stops the program (SIGSTOP) until it is continued, or continues it (SIGCONT).
  void freeze(bool frozen);
  // Job control only: the program is stopped (by Ctrl-Z) and the shell has the terminal.
  bool stopped() const { return stopped_; }
  // Until the program has stopped and all it wrote before is on the screen.
  bool wait_for_stop(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Job control only: what `fg` does, the program's group back in the foreground, then SIGCONT.
  void resume();
  // Valid once the child has exited (see running()).
  const ExitStatus& exit_status() const { return *status_; }

  const VtermScreen& screen() const { return screen_; }
  // Every byte the child wrote to the terminal.
  const std::string& output() const { return screen_.raw(); }

  TerminalModes modes_before() const { return modes_before_; }
  TerminalModes modes_now() const;

 private:
  // One round of reading, waiting at most `wait`; false when nothing came.
  bool pump(std::chrono::milliseconds wait);
  void reap();
  void take_status(int raw, std::chrono::microseconds cpu_time);
  void drain();

  VtermScreen screen_;
  int master_ = -1;
  int slave_ = -1;  // held open so that the terminal and its modes outlive the child
  pid_t child_ = -1;    // the program, or with job control the rig's shell
  pid_t program_ = -1;  // the program itself
  int shell_reports_ = -1;   // job control: the shell's reports of the program's state
  int shell_commands_ = -1;  // job control: "fg" to the shell
  bool stopped_ = false;
  std::optional<ExitStatus> status_;
  bool drained_ = false;
  bool reading_ = true;  // false while the output is stalled
  std::string replies_;
  bool answers_mode_queries_ = true;
  bool ignores_repeat_ = false;
  long switches_at_poke_ = -1;  // the program's context switches when it was last sent something
  // Asleep in system call `call` with argument `arg` (from 0) shown as `value` in /proc.
  bool sleeping_in(long call, std::size_t arg, std::string_view value) const;
  // The program's voluntary and involuntary context switches; -1 when unknown.
  long context_switches() const;
  std::string unfiltered_;  // the start of a sequence cut by a read, while REP is taken out
  TerminalModes modes_before_;
};

}  // namespace e2e
