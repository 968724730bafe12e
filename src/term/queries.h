// What the program asks the terminal as it enters full-screen mode, and
// what the terminal answers: whether it has left and right margins, and
// whether it repeats a character. Nothing waits for the answers: they come
// while the opening effect pauses, whenever they come, and until then the
// painter does without either.
#pragma once

#include <optional>
#include <string>

#include "capabilities.h"

namespace term {

class TerminalQueries {
 public:
  // Appends the queries to `out`, the first time only: the margins query,
  // and with `probe_repeat` the repeat probe, which moves the cursor and
  // writes on the second row.
  void ask(std::string& out, const Capabilities& caps, bool probe_repeat);
  // Takes `sequence`, a whole escape sequence from the terminal, when it is
  // an answer: true then, false for any other (a key).
  bool take(const std::string& sequence);
  // Drops the answers taken, and the probe's answer awaited; what was asked
  // is not asked again.
  void forget_answers();

  // What the terminal said of left and right margins, once it answered.
  std::optional<bool> margins() const { return margins_; }
  // Whether the terminal repeats a character, once the probe's answer came.
  std::optional<bool> repeats() const { return repeats_; }

 private:
  bool asked_ = false;
  bool awaiting_position_ = false;
  std::optional<bool> margins_;
  std::optional<bool> repeats_;
};

}  // namespace term
