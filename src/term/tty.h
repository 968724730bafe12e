// The controlling terminal as a device: its modes, its size, raw reads and
// writes that never block, with poll.
#pragma once

#include <termios.h>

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
  // signal characters keep their meaning, but flush no output.
  void set_raw() const;
  void restore_modes() const;

  // Writes what the terminal takes of `bytes` now, without waiting: the
  // count, 0 when it takes nothing yet, -1 when the terminal has gone.
  long write_some(std::string_view bytes) const;
  // Until the terminal takes more, or says it has gone.
  void wait_writable() const;

  // What is there to read; 0 when the terminal has gone (end of file, I/O error).
  std::size_t read(std::uint8_t* buffer, std::size_t size) const;

 private:
  int fd_ = -1;
  termios saved_{};
};

}  // namespace term
