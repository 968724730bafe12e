// Terminal input, as curses reads it, turned into PC key codes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace term {

// A key the PC keyboard has no code for here (a terminal's own function keys,
// an escape sequence nobody knows). It equals no command key.
constexpr std::uint16_t OTHER_KEY = 0xFF00;

// A state machine fed the values of get_wch one at a time; each gives at most
// one key code. Keeps what it has seen of an escape sequence between calls,
// since curses hands back a sequence it does not know byte by byte, and since
// Esc and then a letter, however much later, is Alt with that letter.
class KeyDecoder {
 public:
  // A function key that curses decoded (KEY_UP, KEY_F(1), ...).
  std::optional<std::uint16_t> feed_key(int curses_key);
  // A character: a byte, or a wide character on a UTF-8 terminal.
  std::optional<std::uint16_t> feed_char(char32_t ch);
  // Whether an Esc is held that nothing has followed yet.
  bool holds_lone_escape() const { return state_ == State::escape; }
  // Nothing came for a quiet time after a lone Esc, in a wait that any key
  // ends: the Esc is a key of its own (PC_ESC). Nothing when none is held.
  std::optional<std::uint16_t> feed_quiet();

 private:
  enum class State { ground, escape, csi, ss3, linux_function_key };

  std::optional<std::uint16_t> feed_sequence_byte(char32_t ch);
  std::uint16_t finish_sequence(char32_t final_byte) const;

  State state_ = State::ground;
  std::string params_;  // parameter and intermediate bytes of the sequence so far
};

// The escape sequences that common terminals send for the command keys,
// for curses to learn (define_key) where its terminal description lacks them.
struct KeySequence {
  const char* bytes;
  int curses_key;
};
std::span<const KeySequence> extra_key_sequences();

}  // namespace term
