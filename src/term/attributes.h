// PC attributes as the terminal can show them, and the strings that change
// the terminal's pen from one to another.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "capabilities.h"

namespace term {

// How a cell looks on this terminal: what two PC attributes come to when the
// terminal cannot tell them apart (no colours, or only eight).
using Look = std::uint16_t;
// Bits of a look: fg 0-3, bg 4-6, then these.
constexpr Look LOOK_BLINK = 1u << 7;
constexpr Look LOOK_BOLD = 1u << 8;
constexpr Look LOOK_REVERSE = 1u << 9;
constexpr Look LOOK_DEFAULT_COLOURS = 1u << 10;
// The terminal's own colours and no attribute: what sgr0 leaves, and what an
// erase leaves on a terminal without back-colour erase.
constexpr Look DEFAULT_LOOK = LOOK_DEFAULT_COLOURS;
// A cell or a pen of which nothing is known.
constexpr Look UNKNOWN_LOOK = 0xFFFF;

enum class ColourMode {
  none,            // plain, or reverse video where the background is not black
  eight_and_bold,  // the eight base colours, bold for the bright half
  sixteen,         // sixteen foreground colours
};

class Attributes {
 public:
  explicit Attributes(const Capabilities& caps);

  ColourMode mode() const { return mode_; }
  Look look_of(std::uint8_t pc_attr) const { return looks_[pc_attr]; }

  // Appends what takes the pen from `from` to `to`, and the bytes it took.
  std::size_t change(std::string& out, Look from, Look to) const;
  std::size_t cost(Look from, Look to) const { return from == to ? 0 : transition_of(from, to).size(); }
  // Whether the change goes through sgr0 (which may leave the line-drawing set).
  bool resets(Look from, Look to) const;
  // What puts the pen back at the terminal's defaults.
  const std::string& reset() const { return reset_; }
  // Whether sgr0 also leaves the line-drawing set.
  bool reset_leaves_line_drawing() const { return reset_leaves_acs_; }

 private:
  // Appends what takes the pen from `from` to `to`.
  void transition(std::string& out, Look from, Look to) const;
  // The transition, made once for each pair of looks a run of the program
  // uses (a picture uses a handful).
  const std::string& transition_of(Look from, Look to) const;
  Look compute_look(std::uint8_t pc_attr) const;
  // A colour's string, filled in the first time a change of the pen needs it.
  const std::string& foreground(int colour) const;
  const std::string& background(int colour) const;

  ColourMode mode_ = ColourMode::none;
  std::string reset_;  // sgr0, and op where sgr0 keeps the colours
  std::string bold_, blink_, rev_;
  std::string setaf_form_, setab_form_;  // with the colour still to fill in
  mutable std::optional<std::string> setaf_[16];
  mutable std::optional<std::string> setab_[8];
  bool reset_leaves_acs_ = false;
  Look looks_[256] = {};

  struct Change {
    std::uint32_t pair = NO_PAIR;  // from << 16 | to
    std::string bytes;
  };
  static constexpr std::uint32_t NO_PAIR = 0xFFFFFFFF;  // UNKNOWN to UNKNOWN is never asked for
  // A power of two, about twice the pairs that a run of the viewer meets (some 70:
  // pages through a log of every colour, the help, End and Home), so that
  // the table stays a few pages of memory.
  static constexpr std::size_t CHANGES = 128;
  mutable std::array<Change, CHANGES> changes_{};
  mutable std::string uncached_;  // when every place is taken
};

}  // namespace term
