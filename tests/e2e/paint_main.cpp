// A tiny full-screen program for the rig's own test: it draws known glyphs in known colours
// with raw escape sequences, waits for a key and exits with status 3. With "keep-raw" it
// leaves the terminal as it is instead of giving it back.
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cp437_text.h"
#include "paint_layout.h"

namespace {

std::string at(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

std::string glyph(std::uint8_t byte) { return e2e::cp437_to_utf8(std::string(1, static_cast<char>(byte))); }

// A PC colour as an ANSI colour number: the PC swaps blue/red and cyan/brown.
int ansi(int pc) {
  constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return PC_TO_ANSI[pc & 7] | (pc & 8);
}

std::string paint() {
  using namespace e2e::paint;
  std::string out = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const int fg_sgr = (fg & 8) ? 90 + ansi(fg & 7) : 30 + ansi(fg);
      out += at(bg, fg) + "\x1b[0;" + std::to_string(fg_sgr) + ";" + std::to_string(40 + ansi(bg)) + "m" +
             glyph(sixteen_colour_glyph(bg, fg));
    }
  }
  for (int fg = 0; fg < 8; ++fg) {
    out += at(BOLD_ROW, fg) + "\x1b[0;1;" + std::to_string(30 + ansi(fg)) + "m" + glyph(bold_glyph(fg));
  }
  for (int fg = 0; fg < 16; ++fg) {
    out += at(INDEXED_ROW, fg) + "\x1b[0;38;5;" + std::to_string(ansi(fg)) + ";48;5;" +
           std::to_string(ansi(fg % 8)) + "m" + glyph(indexed_glyph(fg));
  }
  out += at(DEFAULT_ROW, 0) + "\x1b[0m" + DEFAULT_TEXT;
  out += at(BLINK_ROW, 0) + "\x1b[0;5;33;44m" + BLINK_TEXT;
  out += at(REVERSE_ROW, 0) + "\x1b[0;7;31;42m" + REVERSE_TEXT;
  out += at(RGB_ROW, 0) + "\x1b[0;38;2;255;255;85;48;2;170;0;0m" + RGB_TEXT;
  return out + "\x1b[0m";
}

void write_all(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep_raw = argc > 1 && std::strcmp(argv[1], "keep-raw") == 0;
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  write_all(paint());
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) < 0) return 2;

  if (!keep_raw) {
    write_all("\x1b[?25h\x1b[?1049l");
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
  return 3;
}
