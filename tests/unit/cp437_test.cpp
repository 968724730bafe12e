// The glyphs that matter, checked against code points written out here from
// the PC character set rather than taken from the kit's own table.
#include "cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "tarnwick/kit/window.h"
#include "scripted_display.h"

namespace {

struct Glyph {
  std::uint8_t byte;
  char32_t code_point;
};

constexpr Glyph GLYPHS[] = {
    // Lines and corners, 0xB3-0xDA: every border the kit draws, and the rest.
    {0xB3, 0x2502},  // │
    {0xB4, 0x2524},  // ┤
    {0xB5, 0x2561},  // ╡
    {0xB6, 0x2562},  // ╢
    {0xB7, 0x2556},  // ╖
    {0xB8, 0x2555},  // ╕
    {0xB9, 0x2563},  // ╣
    {0xBA, 0x2551},  // ║
    {0xBB, 0x2557},  // ╗
    {0xBC, 0x255D},  // ╝
    {0xBD, 0x255C},  // ╜
    {0xBE, 0x255B},  // ╛
    {0xBF, 0x2510},  // ┐
    {0xC0, 0x2514},  // └
    {0xC1, 0x2534},  // ┴
    {0xC2, 0x252C},  // ┬
    {0xC3, 0x251C},  // ├
    {0xC4, 0x2500},  // ─
    {0xC5, 0x253C},  // ┼
    {0xC6, 0x255E},  // ╞
    {0xC7, 0x255F},  // ╟
    {0xC8, 0x255A},  // ╚
    {0xC9, 0x2554},  // ╔
    {0xCA, 0x2569},  // ╩
    {0xCB, 0x2566},  // ╦
    {0xCC, 0x2560},  // ╠
    {0xCD, 0x2550},  // ═
    {0xCE, 0x256C},  // ╬
    {0xCF, 0x2567},  // ╧
    {0xD0, 0x2568},  // ╨
    {0xD1, 0x2564},  // ╤
    {0xD2, 0x2565},  // ╥
    {0xD3, 0x2559},  // ╙
    {0xD4, 0x2558},  // ╘
    {0xD5, 0x2552},  // ╒
    {0xD6, 0x2553},  // ╓
    {0xD7, 0x256B},  // ╫
    {0xD8, 0x256A},  // ╪
    {0xD9, 0x2518},  // ┘
    {0xDA, 0x250C},  // ┌
    // Shades and blocks: the half-block border style, and bytes a log may hold.
    {0xB0, 0x2591},  // ░
    {0xB1, 0x2592},  // ▒
    {0xB2, 0x2593},  // ▓
    {0xDB, 0x2588},  // █
    {0xDC, 0x2584},  // ▄
    {0xDD, 0x258C},  // ▌
    {0xDE, 0x2590},  // ▐
    {0xDF, 0x2580},  // ▀
    // The help's arrows, and bytes a log may hold.
    {0x18, 0x2191},  // ↑
    {0x19, 0x2193},  // ↓
    {0x00, 0x0020},  // NUL shows as a blank
    {0x7F, 0x2302},  // ⌂
    {0x80, 0x00C7},  // Ç
    {0x9B, 0x00A2},  // ¢
    {0xA5, 0x00D1},  // Ñ
    {0xE1, 0x00DF},  // ß
    {0xFE, 0x25A0},  // ■
    {0xFF, 0x00A0},  // no-break space
};

TEST(Cp437Test, GlyphsAreTheirStandardCodePoints) {
  for (const Glyph& g : GLYPHS) {
    EXPECT_EQ(term::cp437_to_unicode(g.byte), g.code_point) << std::hex << "byte 0x" << int{g.byte};
    // The key decoder reads a typed character back into its byte.
    const int back = g.byte == 0x00 ? 0x20 : g.byte;
    EXPECT_EQ(term::unicode_to_cp437(g.code_point), back) << std::hex << "U+" << std::uint32_t{g.code_point};
  }
}

// Every character of every border style is one of the glyphs checked above.
TEST(Cp437Test, EveryBorderCharacterIsInTheTable) {
  ScriptedRun run;
  std::set<std::uint8_t> checked;
  for (const Glyph& g : GLYPHS) checked.insert(g.byte);
  for (int style = kit::STYLE_SINGLE; style < kit::STYLE_NONE; ++style) {
    run.restart();
    ASSERT_NE(kit::open_window(1, 1, 4, 6, style, 0x07, 0x07), 0) << style;
    for (int r = 1; r <= 4; ++r) {
      for (int c = 1; c <= 6; ++c) {
        if (r != 1 && r != 4 && c != 1 && c != 6) continue;  // the interior
        const std::uint8_t ch = kit::screen().at(r, c).ch;
        EXPECT_TRUE(checked.count(ch)) << "style " << style << ": 0x" << std::hex << int{ch};
      }
    }
  }
}

}  // namespace
