// What the kit needs from the world outside the model: a place to show it,
// a keyboard and a clock. The terminal presenter is the real one; tests use a
// scripted one.
#pragma once

#include <cstdint>
#include <span>

#include "tarnwick/kit/screen.h"

namespace kit {

enum class Probe {
  ready,
  no_terminal,     // no controlling terminal to draw on
  unknown_type,    // TERM names no terminal description
  narrow,          // fewer than 80 columns
  cannot_address,  // the terminal cannot place its cursor (dumb, hardcopy)
  no_handle,        // no file descriptor left to read TERM's description with
  unreadable_type,  // TERM's description is there but cannot be read
  no_memory,        // no memory to read the description into
};

// How a key is waited for.
enum class KeyWait {
  // The view's commands: an Esc with nothing after it waits for what comes
  // next, however long (Esc and then a letter is Alt with that letter).
  command,
  // Any key will do (the help): an Esc with nothing after it for a short
  // quiet time is a key of its own.
  any,
};

class Display {
 public:
  virtual ~Display() = default;

  // Checked once at kit start-up; nothing on the terminal changes.
  virtual Probe probe() = 0;
  // Full-screen mode begins: from here on the model is what the terminal shows.
  virtual void begin() = 0;
  // Brings the terminal up to date with the model (nothing before begin()).
  virtual void show(const Screen& s) = 0;
  // Blocks until a key arrives and returns its PC key code.
  virtual std::uint16_t next_key(KeyWait wait) = 0;
  // The same, and wakes as well when one of `watched` becomes readable:
  // then it returns WATCH_WAKE (kit/keys.h), no key. A display that cannot
  // watch only waits for the key.
  virtual std::uint16_t next_key_or_wake(KeyWait wait, std::span<const int> watched) {
    (void)watched;
    return next_key(wait);
  }
  // The step-th pause of a series `step_ms` apart, such as the opening
  // effect's: it ends step x step_ms after the series began, so that neither
  // a late wake-up nor the drawing between two pauses adds to the next one.
  // Step 1 begins a series, counted from when it is asked for.
  virtual void pause_step(int step, int step_ms) = 0;
  virtual void beep() = 0;
  // Gives the terminal back as it was before begin(); harmless when not
  // begun. The model as it is then is the last picture, shown where it
  // stays on the terminal after the end.
  virtual void end() = 0;
};

// The display in use; a do-nothing one (no picture, no keys, no pauses)
// until set_display() is called, or until a maker set by
// set_display_maker() has made one.
Display& display();
void set_display(Display* d);
// The display is made by `make` when it is first asked for: a run that
// never draws (--print, --help) does not build the presenter.
void set_display_maker(Display& (*make)());

// Brings the terminal up to date with the model now: a state that must reach
// the screen (a step of the opening effect, the loading notice, a one-row
// step of a page key, the picture before a key is waited for).
void show_screen();

// Full-screen mode: the program enters it when the run starts viewing, and
// the kit leaves it at every end of the run after that.
void begin_full_screen();
void end_full_screen();
bool in_full_screen();

}  // namespace kit
