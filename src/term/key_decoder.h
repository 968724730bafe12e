// Terminal input turned into PC key codes: a pure state machine fed the
// terminal's bytes one at a time, and told when a quiet time passed with
// nothing more. Knows the key strings of the terminal's entry and those
// that common terminals send, decodes UTF-8 or takes the eighth bit as Meta,
// and hands the terminal's answers to our own queries to those queries.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarnwick/kit/display.h"
#include "capabilities.h"

namespace term {

class TerminalQueries;

// A key the PC keyboard has no code for here (a terminal's own function keys,
// an escape sequence nobody knows). It equals no command key.
constexpr std::uint16_t OTHER_KEY = 0xFF00;

struct KeyString {
  std::string bytes;
  std::uint16_t key;
};

// The PC key codes of the key strings the entry has.
std::vector<KeyString> keys_of_entry(std::span<const KeyCapability> entry);

enum class InputEncoding {
  utf8,       // characters in UTF-8; a byte that is no UTF-8 is dropped
  eight_bit,  // one byte a character; from 0x80 up with a letter below, Meta with it
};

class KeyDecoder {
 public:
  // Every whole escape sequence goes to `queries` first, when there are
  // any: what they take as an answer is no key.
  explicit KeyDecoder(InputEncoding encoding = InputEncoding::utf8, std::vector<KeyString> entry_keys = {},
                      TerminalQueries* queries = nullptr);

  // One byte as the terminal sent it.
  void feed(std::uint8_t byte);
  // Nothing came for the quiet time: a sequence still open is settled, and
  // a lone Esc too where any key will do.
  void quiet(kit::KeyWait wait);
  // Bytes are held that the quiet time would settle.
  bool held(kit::KeyWait wait) const;

  // The next key decoded, oldest first.
  std::optional<std::uint16_t> next_key();

 private:
  // A byte outside any sequence or character.
  void ground(std::uint8_t byte);
  // A byte inside an escape sequence.
  void sequence_byte(std::uint8_t byte);
  // A byte inside a UTF-8 character.
  void utf8_byte(std::uint8_t byte);
  // A whole escape sequence: an answer to a query, else a key.
  void finish_sequence();
  // A whole character typed: its PC key code, or none.
  void character(char32_t c);
  void emit(std::uint16_t key) { keys_.push_back(key); }
  // The entry's key whose string these bytes are; null when none is.
  const KeyString* entry_key(const std::string& bytes) const;

  InputEncoding encoding_;
  std::vector<KeyString> entry_keys_;
  std::string sequence_;  // an escape sequence so far, from its Esc
  char32_t utf8_value_ = 0;
  int utf8_needed_ = 0;   // continuation bytes still to come
  int utf8_length_ = 0;
  std::deque<std::uint16_t> keys_;
  TerminalQueries* queries_;
};

}  // namespace term
