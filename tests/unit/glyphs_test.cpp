// The glyph table of a UTF-8 locale, checked against the C library's own
// view of each character.
#include "glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <string>

#include "cp437.h"

namespace {

TEST(GlyphsTest, InAUtf8LocaleEachByteIsItsOwnCharacterInOneColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const term::GlyphTable glyphs("UTF-8", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  EXPECT_TRUE(glyphs.utf8());
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto byte = static_cast<std::uint8_t>(b);
    const term::Glyph& g = glyphs[byte];
    EXPECT_FALSE(g.line_drawing) << "the line-drawing set is never needed";
    std::mbstate_t state{};
    wchar_t wc = 0;
    ASSERT_EQ(std::mbrtowc(&wc, g.bytes, g.size, &state), std::size_t{g.size});
    EXPECT_EQ(static_cast<char32_t>(wc), term::cp437_to_unicode(byte));
    EXPECT_TRUE(std::iswprint(static_cast<wint_t>(wc)));
    EXPECT_EQ(wcwidth(wc), 1);
    // Only NUL and the space look the same, so only they share a canonical byte.
    EXPECT_EQ(glyphs.canonical(byte), b == 0x20 ? 0 : b);
  }
  EXPECT_EQ(std::string(glyphs[0xC9].text()), "\u2554");
  EXPECT_EQ(std::string(glyphs[0x18].text()), "\u2191");
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
