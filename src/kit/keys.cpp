#include "tarnwick/kit/keys.h"

#include "tarnwick/kit/display.h"

namespace kit {

std::uint8_t letter_scan_code(char letter) {
  // The letter rows of the PC keyboard, a to z.
  static constexpr std::uint8_t scan[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (letter >= 'a' && letter <= 'z') return scan[letter - 'a'];
  // 'X' is entry 23, 0x2D, which alt_key turns into 0x2D00, PC_ALT_X.
  if (letter >= 'A' && letter <= 'Z') return scan[letter - 'A'];
  return 0;
}

std::uint16_t read_key() {
  show_screen();
  return display().next_key(KeyWait::command);
}

std::uint16_t read_key(std::span<const int> watched) {
  if (watched.empty()) return read_key();
  show_screen();
  return display().next_key_or_wake(KeyWait::command, watched);
}

std::uint16_t read_any_key(std::span<const int> watched) {
  if (watched.empty()) return read_any_key();
  show_screen();
  return display().next_key_or_wake(KeyWait::any, watched);
}

std::uint16_t read_any_key() {
  show_screen();
  return display().next_key(KeyWait::any);
}

}  // namespace kit
