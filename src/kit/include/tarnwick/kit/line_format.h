// How the log's lines are written as text for other programs (--print):
// each CP437 character as the view shows it in the locale's character set,
// and the line's colour as SGR. The presenter knows both; the program hands
// it a line's bytes and attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

class LineFormat {
 public:
  virtual ~LineFormat() = default;
  // Once, before the first line: the character set is the locale's that
  // the environment names.
  virtual void start() = 0;
  // Appends `line` (CP437 bytes) and a LF to `out`; with `colour`, the SGR
  // of the attribute in front of the text and the reset behind it. No byte
  // of the line goes out as a control: each is a printable character.
  virtual void append(std::string& out, std::string_view line, std::uint8_t attr, bool colour) const = 0;
};

// The format in use: until set_line_format() is called, one that writes
// printable ASCII as itself and every other byte as '?', without colour.
LineFormat& line_format();
void set_line_format(LineFormat* format);

}  // namespace kit
