#include "term/printed_lines.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#include "term/colours.h"
#include "term/glyphs.h"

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

Sgr sgr_of(std::uint8_t attr) {
  const AnsiColours colours = ansi_colours(attr);
  const int foreground = colours.foreground < 8 ? 30 + colours.foreground : 90 + colours.foreground - 8;
  Sgr sgr{};
  const int size = colours.background != 0
                       ? std::snprintf(sgr.bytes, sizeof sgr.bytes, "\x1b[%d;%d%sm", foreground,
                                       40 + colours.background, colours.blink ? ";5" : "")
                       : std::snprintf(sgr.bytes, sizeof sgr.bytes, "\x1b[%d%sm", foreground, colours.blink ? ";5" : "");
  sgr.size = static_cast<std::uint8_t>(size);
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

class LocaleLineFormat final : public kit::LineFormat {
 public:
  void start() override {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    // No line-drawing set: that is the terminal's, and the lines may go to
    // a file. Box characters the codeset lacks are ASCII.
    glyphs_ = &glyphs_for(codeset != nullptr ? codeset : "", "", built_);
    for (int attr = 0; attr < 256; ++attr) sgr_[attr] = sgr_of(static_cast<std::uint8_t>(attr));
  }

  void append(std::string& out, std::string_view line, std::uint8_t attr, bool colour) const override {
    if (colour) out.append(sgr_[attr].bytes, sgr_[attr].size);
    const GlyphTable& glyphs = *glyphs_;
    // Printable ASCII goes out as it is, in runs found 16 bytes at a time:
    // most lines are nothing else.
    std::size_t plain = 0;  // bytes in front of i that are printable ASCII, written as they are
    std::size_t i = 0;
    while (i < line.size()) {
      if (i + 16 <= line.size() && all_printable_ascii(line.data() + i)) {
        i += 16;
        continue;
      }
      const auto byte = static_cast<std::uint8_t>(line[i]);
      if (byte < 0x20 || byte >= 0x7F) {
        out.append(line.data() + plain, i - plain);
        out += glyphs[byte].text();
        plain = i + 1;
      }
      ++i;
    }
    out.append(line.data() + plain, line.size() - plain);
    if (colour) out += SGR_RESET;
    out += '\n';
  }

 private:
  const GlyphTable* glyphs_ = &GlyphTable::for_utf8();
  std::optional<GlyphTable> built_;
  Sgr sgr_[256] = {};
};

LocaleLineFormat the_format;

}  // namespace

kit::LineFormat& locale_line_format() { return the_format; }

}  // namespace term
