// What each CP437 byte of the model is sent as: its character in the
// locale's encoding, a character of the terminal's line-drawing set, or an
// ASCII stand-in. Every glyph takes exactly one column and none is a control.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

struct Glyph {
  char bytes[4] = {' '};
  std::uint8_t size = 1;
  bool line_drawing = false;  // sent between smacs and rmacs
  std::string_view text() const { return {bytes, size}; }
};

class GlyphTable {
 public:
  // UTF-8 when `codeset` is, else through iconv to `codeset`; box characters
  // that the codeset lacks from `acsc` (empty: none), the rest as ASCII.
  // The locale of `codeset` must be the current one: it says which
  // characters are printable and one column wide.
  GlyphTable(std::string_view codeset, std::string_view acsc);

  const Glyph& operator[](std::uint8_t byte) const { return glyphs_[byte]; }
  // The first byte drawn exactly like `byte`: cells that show the same need
  // no redrawing.
  std::uint8_t canonical(std::uint8_t byte) const { return canonical_[byte]; }
  bool utf8() const { return utf8_; }

 private:
  std::array<Glyph, 256> glyphs_{};
  std::array<std::uint8_t, 256> canonical_{};
  bool utf8_ = false;
};

// The nearest ASCII character to a CP437 glyph.
char ascii_approximation(std::uint8_t byte);

bool codeset_is_utf8(std::string_view codeset);

}  // namespace term
