#include "glyphs.h"

#include <iconv.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "cp437.h"

namespace term {
namespace {

constexpr Glyph ascii_glyph(char c) {
  Glyph g;
  g.bytes[0] = c;
  g.size = 1;
  return g;
}

// The lead byte carries the top bits and each later byte six more: U+2502 becomes E2 94 82.
constexpr Glyph utf8_glyph(char32_t c) {
  Glyph g;
  if (c < 0x80) return ascii_glyph(static_cast<char>(c));
  if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 2;
  } else {
    // CP437 has nothing beyond the first plane.
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 3;
  }
  return g;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A character the current locale prints in one column.
bool one_printable_column(wchar_t wc) {
  return wc >= 0x20 && !(wc >= 0x7F && wc < 0xA0) && std::iswprint(static_cast<wint_t>(wc)) &&
         wcwidth(wc) == 1;
}

// Bytes a terminal could take as a control: C0, DEL and, in an eight-bit
// character set, C1.
bool holds_control(std::string_view bytes) {
  // The cast matters where char is signed: 0xE9 would be negative there and pass for a C0 control.
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || (b >= 0x7F && b < 0xA0)) return true;
  }
  return false;
}

// The character of the line-drawing set that a box or block byte is drawn
// with, or 0. Double lines come out single.
char line_drawing_of(std::uint8_t byte) {
  switch (byte) {
    case 0xB3: case 0xBA: return 'x';
    case 0xC4: case 0xCD: return 'q';
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return 'n';
    case 0xB0: case 0xB1: case 0xB2: return 'a';
    case 0xDB: return '0';
    default: return 0;
  }
}

// What the terminal shows for `vt100_char` of the line-drawing set, per acsc.
char acs_character(std::string_view acsc, char vt100_char) {
  // acsc is a run of pairs, the VT100 character and then what this terminal wants for it; the
  // bound skips an unpaired last character, and the first match decides.
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] != vt100_char) continue;
    const auto shown = static_cast<unsigned char>(acsc[i + 1]);
    if (shown <= 0x20 || (shown >= 0x7F && shown < 0xA0)) return 0;
    return acsc[i + 1];
  }
  return 0;
}

// The glyph in the locale's own encoding, through iconv from UTF-8.
bool locale_glyph(iconv_t cd, char32_t c, Glyph& g) {
  std::string in;
  append_utf8(in, c);
  char out[8];
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out;
  std::size_t out_left = sizeof out;
  // Back to the initial shift state, since an earlier character that failed may have left the
  // shared descriptor in another.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return false;
  // A stateful encoding writes its return to the initial state here, so that the glyph does not
  // affect the text after it; if that takes an escape sequence, the control check below refuses
  // the glyph.
  if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return false;
  const auto size = static_cast<std::size_t>(out_ptr - out);
  if (size == 0 || size > sizeof g.bytes || holds_control({out, size})) return false;
  // Back through the locale: the one character, printed in one column.
  std::mbstate_t state{};
  wchar_t wc = 0;
  // Comparing with size also catches the error results of mbrtowc, which are huge values, and
  // output that holds more than one character.
  if (std::mbrtowc(&wc, out, size, &state) != size || !one_printable_column(wc)) return false;
  std::memcpy(g.bytes, out, size);
  g.size = static_cast<std::uint8_t>(size);
  return true;
}

}  // namespace

bool codeset_is_utf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "utf-8" || codeset == "UTF8";
}

char ascii_approximation(std::uint8_t byte) {
  static constexpr char LOW[] = " oov***.#o#mfdd*><|!PS_|^v><L-^v";
  static constexpr char HIGH[] =
      "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--%%!<>" "###|++++++|+++++"
      "++++-++++++++=++" "+++++++++++#_[]~" "aBGpSsutFTOd8fen" "=+><()/~o..vn2# ";
  // 32 and 128 characters plus the terminating null, so neither index below can run past its
  // string.
  static_assert(sizeof LOW == 33 && sizeof HIGH == 129);
  if (byte < 0x20) return LOW[byte];
  if (byte == 0x7F) return '^';
  if (byte < 0x7F) return static_cast<char>(byte);
  return HIGH[byte - 0x80];
}

// Packs the line-drawing flag, the size and four bytes into one number. An 'x' from the
// line-drawing set gives 0x010178000000 and a plain 'x' 0x000178000000, so the two stay apart.
constexpr void GlyphTable::find_canonical() {
  // Glyphs as numbers, to find the first byte of each quickly.
  std::array<std::uint64_t, 256> keys{};
  for (int b = 0; b < 256; ++b) {
    const Glyph& g = glyphs_[b];
    std::uint64_t key = g.line_drawing ? 1 : 0;
    key = key << 8 | g.size;
    for (int i = 0; i < 4; ++i) key = key << 8 | static_cast<unsigned char>(i < g.size ? g.bytes[i] : 0);
    keys[b] = key;
    canonical_[b] = static_cast<std::uint8_t>(b);
    // Searching upwards and stopping at the first match makes all equal glyphs share the lowest
    // byte; without a match the byte stands for itself.
    for (int earlier = 0; earlier < b; ++earlier) {
      if (keys[earlier] == key) {
        canonical_[b] = static_cast<std::uint8_t>(earlier);
        break;
      }
    }
  }
}

constexpr GlyphTable GlyphTable::made_for_utf8() {
  GlyphTable t;
  t.utf8_ = true;
  for (int b = 0; b < 256; ++b) t.glyphs_[b] = utf8_glyph(cp437_to_unicode(static_cast<std::uint8_t>(b)));
  t.find_canonical();
  return t;
}

constexpr GlyphTable GlyphTable::UTF8 = made_for_utf8();

const GlyphTable& GlyphTable::for_utf8() { return UTF8; }

GlyphTable::GlyphTable(std::string_view codeset, std::string_view acsc) {
  if (codeset_is_utf8(codeset)) {
    *this = UTF8;
    return;
  }
  // The copy supplies the terminating null that a string_view need not have.
  iconv_t cd = iconv_open(std::string(codeset).c_str(), "UTF-8");

  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t c = cp437_to_unicode(byte);
    Glyph& g = glyphs_[byte];
    if (c >= 0x20 && c < 0x7F) {
      g = ascii_glyph(static_cast<char>(c));
      continue;
    }
    // If iconv has no converter for the codeset, the remaining steps still fill the table.
    if (cd != reinterpret_cast<iconv_t>(-1) && locale_glyph(cd, c, g)) continue;
    // The arrows of the help stay out of the line-drawing set: terminals
    // disagree on its arrows.
    if (const char vt100 = line_drawing_of(byte); vt100 != 0) {
      if (const char shown = acs_character(acsc, vt100); shown != 0) {
        g = ascii_glyph(shown);
        g.line_drawing = true;
        continue;
      }
    }
    g = ascii_glyph(ascii_approximation(byte));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  find_canonical();
}

// Outside UTF-8 the result refers into `built`, which must outlive it; another such call replaces
// the table there.
const GlyphTable& glyphs_for(std::string_view codeset, std::string_view acsc, std::optional<GlyphTable>& built) {
  if (codeset_is_utf8(codeset)) return GlyphTable::for_utf8();
  return built.emplace(codeset, acsc);
}

}  // namespace term
