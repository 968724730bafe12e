// Giving the terminal back on a signal that ends the run or a crash: the
// strings that undo full-screen mode are prepared beforehand, and the
// handler does nothing but write them, without waiting for a terminal that
// takes nothing, and put the terminal's modes back. Where the system's
// buffers for the terminal are full (a stalled link), what waits in them is
// dropped to make room, so that the strings still reach the terminal,
// whole, whenever the link comes back.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace term::rescue {

// From now on a fatal signal writes `restore` to `fd` and sets `modes`,
// then ends the run by that signal.
void arm(int fd, const termios& modes, std::string_view restore);
// New strings, once what the terminal has been told to do has changed.
void update(std::string_view restore);
// New modes to put back, once the user's have changed (after a resume).
void update_modes(const termios& modes);
// The handlers go; the signals do what they did before.
void disarm();
// What the handler does, now.
void give_back_now();
// The rest of an escape sequence or character that a picture's write has
// cut in two: written first, so that the leaving strings are read whole.
void set_unfinished(std::string_view rest);

// Signals blocked for one write of a picture and the set_unfinished() after
// it, so that the rescue knows where the write stopped; never while waiting
// for the terminal.
class HoldFatalSignals {
 public:
  HoldFatalSignals();
  ~HoldFatalSignals();
  HoldFatalSignals(const HoldFatalSignals&) = delete;
  HoldFatalSignals& operator=(const HoldFatalSignals&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace term::rescue
