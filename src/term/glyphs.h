// What each CP437 byte of the model is sent as: its character in the
// locale's encoding, a character of the terminal's line-drawing set, or an
// ASCII stand-in. Every glyph takes exactly one column and none is a control.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
  // UTF-8 when `codeset` is (a copy of for_utf8()), else through iconv to
  // `codeset`; box characters that the codeset lacks from `acsc` (empty:
  // none), the rest as ASCII. The locale of `codeset` must be the current
  // one: it says which characters are printable and one column wide.
  GlyphTable(std::string_view codeset, std::string_view acsc);

  // The table of every UTF-8 locale, made when the program is compiled:
  // each byte as its own character, which a UTF-8 locale prints in one
  // column.
  static const GlyphTable& for_utf8();

  const Glyph& operator[](std::uint8_t byte) const { return glyphs_[byte]; }
  // The first byte drawn exactly like `byte`: cells that show the same need
  // no redrawing.
  std::uint8_t canonical(std::uint8_t byte) const { return canonical_[byte]; }
  bool utf8() const { return utf8_; }

 private:
  constexpr GlyphTable() = default;
  static constexpr GlyphTable made_for_utf8();
  constexpr void find_canonical();

  static const GlyphTable UTF8;

  std::array<Glyph, 256> glyphs_{};
  std::array<std::uint8_t, 256> canonical_{};
  bool utf8_ = false;
};

// The glyph table of the current locale, whose character set is `codeset`:
// the constant one in UTF-8, else one built now into `built`.
const GlyphTable& glyphs_for(std::string_view codeset, std::string_view acsc, std::optional<GlyphTable>& built);

// The nearest ASCII character to a CP437 glyph.
char ascii_approximation(std::uint8_t byte);

bool codeset_is_utf8(std::string_view codeset);

}  // namespace term
