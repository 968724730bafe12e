#include "tarnwick/kit/line_format.h"

namespace kit {
namespace {

class AsciiFormat final : public LineFormat {
 public:
  void start() override {}
  void append(std::string& out, std::string_view line, std::uint8_t, bool) const override {
    for (const char c : line) out += c >= 0x20 && c < 0x7F ? c : '?';
    out += '\n';
  }
};

AsciiFormat ascii_format;
LineFormat* format_in_use = &ascii_format;

}  // namespace

LineFormat& line_format() { return *format_in_use; }
void set_line_format(LineFormat* format) { format_in_use = format ? format : &ascii_format; }

}  // namespace kit
