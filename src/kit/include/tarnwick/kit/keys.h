// PC key codes: scan code in the high byte, character in the low byte.
// Named PC_ after the keyboard they come from.
#pragma once

#include <cstdint>
#include <span>

namespace kit {

constexpr std::uint16_t PC_UP = 0x4800;
constexpr std::uint16_t PC_DOWN = 0x5000;
constexpr std::uint16_t PC_PGUP = 0x4900;
constexpr std::uint16_t PC_PGDN = 0x5100;
constexpr std::uint16_t PC_HOME = 0x4700;
constexpr std::uint16_t PC_END = 0x4F00;
constexpr std::uint16_t PC_ALT_H = 0x2300;
constexpr std::uint16_t PC_ALT_X = 0x2D00;
constexpr std::uint16_t PC_ESC = 0x011B;

// Scan code of a letter key on the PC keyboard ('a'..'z', either case), 0 otherwise.
std::uint8_t letter_scan_code(char letter);

// The code of Alt with that letter: its scan code, no character.
inline std::uint16_t alt_key(char letter) {
  return static_cast<std::uint16_t>(letter_scan_code(letter) << 8);
}

// Waits for the next key, after bringing the terminal up to date. A lone
// Esc is held for the key after it.
std::uint16_t read_key();
// No key of the keyboard: what read_key(watched) returns when one of the
// descriptors it watches became readable (a file being followed may have
// changed) before a key came.
constexpr std::uint16_t WATCH_WAKE = 0xFFFF;
// The same waits, which also end with WATCH_WAKE; with none to watch, they
// are read_key() and read_any_key().
std::uint16_t read_key(std::span<const int> watched);
std::uint16_t read_any_key(std::span<const int> watched);
// The same for a wait that any key ends: a lone Esc is a key (PC_ESC) too.
std::uint16_t read_any_key();

}  // namespace kit
