#include "tarnwick/term/printed_lines.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <optional>

#include "colours.h"
#include "glyphs.h"

namespace term {
namespace {

// What a line's attribute comes to: the foreground as one of the sixteen
// colours (90-97 the bright half), the background only where it is not
// black, so that a line shows on a light terminal as on a dark one, and
// blink.
struct Sgr {
  char bytes[16];
  std::uint8_t size;
};

// Appends the one or two digits of `n` (0 to 99).
void put_number(Sgr& sgr, int n) {
  if (n >= 10) sgr.bytes[sgr.size++] = static_cast<char>('0' + n / 10);
  sgr.bytes[sgr.size++] = static_cast<char>('0' + n % 10);
}

Sgr sgr_of(std::uint8_t attr) {
  const AnsiColours colours = ansi_colours(attr);
  Sgr sgr{{'\x1b', '['}, 2};
  put_number(sgr, colours.foreground < 8 ? 30 + colours.foreground : 90 + colours.foreground - 8);
  if (colours.background != 0) {
    sgr.bytes[sgr.size++] = ';';
    put_number(sgr, 40 + colours.background);
  }
  if (colours.blink) {
    sgr.bytes[sgr.size++] = ';';
    put_number(sgr, 5);
  }
  sgr.bytes[sgr.size++] = 'm';
  return sgr;
}

constexpr char SGR_RESET[] = "\x1b[m";

// Whether the 16 bytes at `bytes` are all printable ASCII, 0x20 to 0x7E.
bool all_printable_ascii(const char* bytes) {
  using Block = signed char __attribute__((vector_size(16)));
  Block block;
  std::memcpy(&block, bytes, sizeof block);
  // As signed bytes, 0x80 and above are negative: below 0x20 too.
  const Block outside = (block < 0x20) | (block == 0x7F);
  std::uint64_t halves[2];
  std::memcpy(halves, &outside, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

// Whether every byte of `text` is printable ASCII, as most lines are: looked
// at 16 bytes at a time, the last block overlapping the one before it.
bool printable_ascii(std::string_view text) {
  if (text.size() < 16) {
    for (const char c : text) {
      const auto byte = static_cast<signed char>(c);  // 0x80 and above are negative
      if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
  }
  for (std::size_t at = 0; at + 16 < text.size(); at += 16)
    if (!all_printable_ascii(text.data() + at)) return false;
  return all_printable_ascii(text.data() + text.size() - 16);
}

class LocaleLineFormat final : public kit::LineFormat {
 public:
  void start() override {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    // No line-drawing set: that is the terminal's, and the lines may go to
    // a file. Box characters the codeset lacks are ASCII.
    glyphs_ = &glyphs_for(codeset != nullptr ? codeset : "", "", built_);
  }

  void append(std::string& out, std::string_view line, std::uint8_t attr, bool colour) const override {
    if (colour) {
      // Each attribute's SGR is worked out when a line first has it: a run
      // without colour builds none.
      Sgr& sgr = sgr_[attr];
      if (sgr.size == 0) sgr = sgr_of(attr);
      out.append(sgr.bytes, sgr.size);
    }
    if (printable_ascii(line)) {
      out.append(line);
    } else {
      const GlyphTable& glyphs = *glyphs_;
      std::size_t plain = 0;  // bytes in front of i that are printable ASCII, written as they are
      for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(line[i]);
        if (byte >= 0x20 && byte < 0x7F) continue;
        out.append(line.data() + plain, i - plain);
        out += glyphs[byte].text();
        plain = i + 1;
      }
      out.append(line.data() + plain, line.size() - plain);
    }
    if (colour) out += SGR_RESET;
    out += '\n';
  }

 private:
  const GlyphTable* glyphs_ = &GlyphTable::for_utf8();
  std::optional<GlyphTable> built_;
  mutable Sgr sgr_[256] = {};  // size 0: not worked out yet
};

LocaleLineFormat the_format;

}  // namespace

kit::LineFormat& locale_line_format() { return the_format; }

}  // namespace term
