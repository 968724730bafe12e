// What the rig's test program paints where, shared by the program and its test.
#pragma once

#include <cstdint>

namespace e2e::paint {

// Rows 0-7: background PC 0-7; columns 0-15: foreground PC 0-15, set with ANSI 30-37 / 90-97.
inline std::uint8_t sixteen_colour_glyph(int bg, int fg) { return static_cast<std::uint8_t>(0x80 + bg * 16 + fg); }

// Bold with a base colour 0-7, default background: the bright colour.
inline constexpr int BOLD_ROW = 8;
inline std::uint8_t bold_glyph(int fg) { return static_cast<std::uint8_t>(0x01 + fg); }

// 256-colour numbers 0-15 for the foreground, 0-7 for the background (fg % 8).
inline constexpr int INDEXED_ROW = 9;
inline std::uint8_t indexed_glyph(int fg) { return static_cast<std::uint8_t>(0x10 + fg); }

inline constexpr int DEFAULT_ROW = 10;  // the terminal's default colours: 0x07
inline constexpr const char* DEFAULT_TEXT = "plain";
inline constexpr int BLINK_ROW = 11;    // blinking brown on blue: 0x96
inline constexpr const char* BLINK_TEXT = "blink";
inline constexpr int REVERSE_ROW = 12;  // red on green, reversed: 0x42
inline constexpr const char* REVERSE_TEXT = "reverse";
inline constexpr int RGB_ROW = 13;      // near yellow on near red, in direct colour: 0x4E
inline constexpr const char* RGB_TEXT = "direct";

}  // namespace e2e::paint
