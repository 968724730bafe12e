#include "sys/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/display.h"
#include "kit/screen.h"

namespace sys {
namespace {

ExitHook exit_hook;
RunEnder run_ender;
unsigned char clear_attr = kit::BLANK_ATTR;

// Writes text to standard output with each LF sent as CR LF. Flushed at
// once: a write error (a full disk, /dev/full) often shows only then, and a
// message that did not get out must not count as written.
bool put_translated(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && std::fputc('\r', stdout) == EOF) return false;
    if (std::fputc(text[i], stdout) == EOF) return false;
  }
  return std::fflush(stdout) == 0;
}

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (run_ender) run_ender(status);
  std::exit(status & 0xFF);
}

}  // namespace

int print_line(const char* text) {
  std::string line(text);
  line += '\n';
  return put_translated(line.data(), line.size()) ? '\n' : -1;
}

int print_format(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return -1;
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return put_translated(text.data(), static_cast<std::size_t>(length)) ? length : -1;
}

void console_write(const char* text) {
  kit::Screen& s = kit::screen();
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') {
      s.cursor_col = 0;
    } else if (*p == '\n') {
      if (s.cursor_row == kit::SCREEN_ROWS - 1) {
        std::copy(s.cells.begin() + kit::SCREEN_COLS, s.cells.end(), s.cells.begin());
        std::fill(s.cells.end() - kit::SCREEN_COLS, s.cells.end(), kit::Cell{});
      } else {
        ++s.cursor_row;
      }
    } else {
      s.at(s.cursor_row, s.cursor_col) =
          kit::Cell{static_cast<std::uint8_t>(*p), s.at(s.cursor_row, s.cursor_col).attr};
      if (++s.cursor_col == kit::SCREEN_COLS) {
        s.cursor_col = 0;
        if (s.cursor_row < kit::SCREEN_ROWS - 1) ++s.cursor_row;
      }
    }
  }
}

void console_clear() {
  kit::Screen& s = kit::screen();
  s.cells.fill(kit::Cell{' ', clear_attr});
  s.cursor_row = 0;
  s.cursor_col = 0;
}

void set_console_clear_attr(unsigned char attr) { clear_attr = attr & 0x7F; }

void cursor_hide() {
  kit::screen().cursor_shape = kit::CursorShape::hidden;
  kit::begin_full_screen();
}

void cursor_normal() { kit::screen().cursor_shape = kit::CursorShape::normal; }

void end_run(int status) {
  if (exit_hook) {
    ExitHook hook = std::move(exit_hook);
    exit_hook = nullptr;
    hook();
  }
  finish(status);
}

void abort_run(int status) {
  kit::end_full_screen();
  finish(status);
}

void set_exit_hook(ExitHook hook) { exit_hook = std::move(hook); }

void set_run_ender(RunEnder ender) { run_ender = std::move(ender); }

}  // namespace sys
