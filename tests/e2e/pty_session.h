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
  std::map<std::string, std::string> environment = default_environment();
};

struct ExitStatus {
  bool exited = false;     // by exit(), with `code`
  int code = -1;
  bool signalled = false;  // killed by `signal`
  int signal = 0;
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

  // Reads the child's output until `done` holds, the child has exited and its output
  // is drained, or the timeout passes. Returns whether `done` held.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Until the child has exited and all it wrote is on the screen.
  bool wait_for_exit(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Until `utf8` appears somewhere on row `row`.
  bool wait_for_text(int row, std::string_view utf8, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

  bool running() const { return !status_.has_value(); }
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

  VtermScreen screen_;
  int master_ = -1;
  int slave_ = -1;  // held open so that the terminal and its modes outlive the child
  pid_t child_ = -1;
  std::optional<ExitStatus> status_;
  bool drained_ = false;
  std::string replies_;
  TerminalModes modes_before_;
};

}  // namespace e2e
