// Terminal input turned into PC key codes: a pure state machine fed the
// terminal's bytes one at a time, and told when a quiet time passed with
// nothing more. Knows the key strings of the terminal's entry and those
// that common terminals send, decodes UTF-8 or takes the eighth bit as Meta,
// and keeps the terminal's answers to our own queries out of the keys.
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
  explicit KeyDecoder(InputEncoding encoding = InputEncoding::utf8, std::vector<KeyString> entry_keys = {});

  void feed(std::uint8_t byte);
  // Nothing came for the quiet time: a sequence still open is settled, and
  // a lone Esc too where any key will do.
  void quiet(kit::KeyWait wait);
  // Bytes are held that the quiet time would settle.
  bool held(kit::KeyWait wait) const;

  // The next key decoded, oldest first.
  std::optional<std::uint16_t> next_key();
  // What the terminal said of left and right margins, once it answered.
  std::optional<bool> margins_answer() const { return margins_; }
  // The next cursor position report answers a probe: the terminal does
  // what was probed when it reports `expected` (ESC [ row ; col R).
  void expect_position_report(std::string expected) {
    expected_position_ = std::move(expected);
    awaiting_position_ = true;
  }
  // What that report said, once it came.
  std::optional<bool> probe_answer() const { return probe_; }

 private:
  void ground(std::uint8_t byte);
  void sequence_byte(std::uint8_t byte);
  void utf8_byte(std::uint8_t byte);
  void finish_sequence();
  void character(char32_t c);
  void emit(std::uint16_t key) { keys_.push_back(key); }
  const KeyString* entry_key(const std::string& bytes) const;

  InputEncoding encoding_;
  std::vector<KeyString> entry_keys_;
  std::string sequence_;  // an escape sequence so far, from its Esc
  char32_t utf8_value_ = 0;
  int utf8_needed_ = 0;   // continuation bytes still to come
  int utf8_length_ = 0;
  std::deque<std::uint16_t> keys_;
  std::optional<bool> margins_;
  std::string expected_position_;
  bool awaiting_position_ = false;
  std::optional<bool> probe_;
};

}  // namespace term
