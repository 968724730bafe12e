// The controlling terminal as a device: its modes, its size, raw reads and
// writes that never block, with poll; and the signals that ask the display to act (a new
// window size, Ctrl-Z), which wake a wait through a pipe of their own.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace term {

class Tty {
 public:
  Tty() = default;
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // Opens /dev/tty; false when there is no controlling terminal.
  bool open();
  int fd() const { return fd_; }

  // The size the terminal says it has; false when it says none.
  bool size(int& rows, int& cols) const;

  // Keeps the user's modes, to be put back by restore_modes().
  bool save_modes();
  const termios& saved_modes() const { return saved_; }
  // Bytes one at a time as typed, no echo, no translation of input or
  // output, no output flow control (Ctrl-S and Ctrl-Q are keys); the
  // signal characters keep their meaning.
  void set_raw() const;
  void restore_modes() const;

  // Writes what the terminal takes of `bytes` now, without waiting: the
  // count, 0 when it takes nothing yet, -1 when the terminal has gone.
  long write_some(std::string_view bytes) const;
  // Until the terminal takes more, or says it has gone.
  void wait_writable() const;

  enum class Event { input, signal, timeout };
  // Waits for input or one of the signals below, at most `timeout`
  // (negative: no limit).
  Event wait(std::chrono::microseconds timeout) const;
  // What is there to read; 0 when the terminal has gone (end of file, I/O error).
  std::size_t read(std::uint8_t* buffer, std::size_t size) const;

  // SIGWINCH and SIGTSTP from now on set a flag and wake wait().
  static void watch_signals();
  static void unwatch_signals();
  static bool take_resize();
  static bool take_suspend();
  // Stops the process as Ctrl-Z would have; returns once it is continued.
  static void stop_now();

 private:
  int fd_ = -1;
  termios saved_{};
};

}  // namespace term
