// Output into the active window: the cursor, text, clearing and scrolling.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tarnwick/kit/display.h"
#include "tarnwick/kit/window.h"

namespace kit {
namespace {

constexpr char BEL = 0x07, BS = 0x08, TAB = 0x09, LF = 0x0A, CR = 0x0D, ESC = 0x1B;
constexpr int TAB_WIDTH = 8;

Cell& interior_cell(const Window& w, int row, int col) {
  const Rect in = w.interior();
  return screen().at(in.top + row, in.left + col);
}

// An interior row's cells lie side by side in the model.
void fill_row(const Window& w, int row, std::uint8_t attr) {
  std::fill_n(&interior_cell(w, row, 0), w.cols(), Cell{' ', attr});
}

void copy_row(const Window& w, int from, int to) {
  std::copy_n(&interior_cell(w, from, 0), w.cols(), &interior_cell(w, to, 0));
}

// Rows first..last move one row up (first leaves), last becomes blank.
void shift_up(const Window& w, int first, int last, std::uint8_t attr) {
  ++screen().row_moves;
  for (int r = first; r < last; ++r) copy_row(w, r + 1, r);
  fill_row(w, last, attr);
}

// Rows first..last move one row down (last leaves), first becomes blank.
void shift_down(const Window& w, int first, int last, std::uint8_t attr) {
  ++screen().row_moves;
  for (int r = last; r > first; --r) copy_row(w, r - 1, r);
  fill_row(w, first, attr);
}

// One character at the cursor, after the wrap and scroll rules: a cursor
// right of the last column goes to the next row, and one below the last row
// scrolls the interior up and stays on the last row.
void put_char(Window& w, std::uint8_t ch) {
  if (w.col >= w.cols()) {
    w.col = 0;
    ++w.row;
  }
  if (w.row >= w.rows()) {
    shift_up(w, 0, w.rows() - 1, w.text_attr);
    w.row = w.rows() - 1;
  }
  interior_cell(w, w.row, w.col) = Cell{ch, w.text_attr};
  ++w.col;
}

// A line break may leave the cursor just below the last row; it never goes
// further, and only a character written there scrolls.
void line_feed(Window& w) {
  w.col = 0;
  if (w.row < w.rows()) ++w.row;
}

void write_control(Window& w, char c) {
  switch (c) {
    case CR: w.col = 0; break;
    case LF: line_feed(w); break;
    case BEL: display().beep(); break;
    case BS:
      if (w.col > 0) --w.col;
      break;
    case TAB:
      w.col = std::min((w.col / TAB_WIDTH + 1) * TAB_WIDTH, w.cols());
      break;
    case ESC: break;  // the kit has no escape sequences of its own
    default: put_char(w, static_cast<std::uint8_t>(c)); break;
  }
}

bool is_control(char c) {
  return c == CR || c == LF || c == BEL || c == BS || c == TAB || c == ESC;
}

void write_text(Window& w, const char* text) {
  for (const char* p = text; *p; ++p) {
    if (is_control(*p)) write_control(w, *p);
    else put_char(w, static_cast<std::uint8_t>(*p));
  }
}

// Text from outside the program (a log line): every byte is a character,
// shown as its glyph, so nothing in it can move the cursor.
// A row at a time: after the wrap and scroll rules for its first
// character, the rest of the row, as far as the text goes, takes
// characters with no more to decide.
void write_literal(Window& w, const char* text) {
  const char* p = text;
  while (*p) {
    put_char(w, static_cast<std::uint8_t>(*p++));
    const std::size_t count = strnlen(p, static_cast<std::size_t>(w.cols() - w.col));
    const std::uint8_t attr = w.text_attr;
    std::transform(p, p + count, &interior_cell(w, w.row, w.col),
                   [attr](char c) { return Cell{static_cast<std::uint8_t>(c), attr}; });
    w.col += static_cast<int>(count);
    p += count;
  }
}

}  // namespace

int set_window_attr(int attr) {
  Window* w = active_window();
  if (!w) return -1;
  w->text_attr = static_cast<std::uint8_t>(attr);
  return 0;
}

int window_goto(int row, int col) {
  Window* w = active_window();
  if (!w || row < 0 || col < 0 || row >= w->rows() || col >= w->cols()) return -1;
  w->row = row;
  w->col = col;
  sync_hardware_cursor();
  return 0;
}

int clear_window(int attr) {
  Window* w = active_window();
  if (!w) return -1;
  // The first row made, then copied to the others whole; a window whose
  // borders meet has none.
  if (w->rows() > 0) fill_row(*w, 0, static_cast<std::uint8_t>(attr));
  for (int r = 1; r < w->rows(); ++r) copy_row(*w, 0, r);
  w->row = 0;
  w->col = 0;
  sync_hardware_cursor();
  return 0;
}

int window_write(const char* text) {
  Window* w = active_window();
  if (!w || !text) return -1;
  write_text(*w, text);
  sync_hardware_cursor();
  return 0;
}

int window_puts_centred(const char* text) {
  Window* w = active_window();
  if (!w || !text) return -1;
  // Only printable ASCII counts toward the width.
  int shown = 0;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) <= 0x7F) ++shown;
  if (shown > 63) return -1;
  w->col = (w->cols() - 1 - shown) / 2;
  if (w->col < 0) w->col = 0;
  write_text(*w, text);
  sync_hardware_cursor();
  return 0;
}

int window_printf(const char* format, ...) {
  Window* w = active_window();
  if (!w || !format) return -1;
  va_list args;
  va_start(args, format);
  auto emit = [w](char c) {
    if (is_control(c)) write_control(*w, c);
    else put_char(*w, static_cast<std::uint8_t>(c));
  };
  std::string literal;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      emit(*p);
      continue;
    }
    // A conversion: its output is data and goes out byte for byte as glyphs.
    std::string conversion = "%";
    ++p;
    while (*p && std::strchr("-+ #0123456789.", *p)) conversion += *p++;
    if (!*p) break;
    conversion += *p;
    char buffer[64];
    switch (*p) {
      case 's': {
        const char* s = va_arg(args, const char*);
        if (conversion == "%s") {
          write_literal(*w, s ? s : "(null)");
        } else {
          literal.resize(std::snprintf(nullptr, 0, conversion.c_str(), s ? s : "(null)") + 1u);
          std::snprintf(literal.data(), literal.size(), conversion.c_str(), s ? s : "(null)");
          write_literal(*w, literal.c_str());
        }
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, int));
        write_literal(*w, buffer);
        break;
      case 'c':
        buffer[0] = static_cast<char>(va_arg(args, int));
        buffer[1] = 0;
        if (buffer[0]) write_literal(*w, buffer);
        break;
      case '%':
        emit('%');
        break;
      default:
        break;  // unknown conversions print nothing
    }
  }
  va_end(args);
  sync_hardware_cursor();
  return 0;
}

int scroll_window_line(int open, int row, int up) {
  Window* w = active_window();
  if (!w || row < 0 || row >= w->rows()) return -1;
  const int last = w->rows() - 1;
  const std::uint8_t attr = w->text_attr;
  if (open) {
    if (up) shift_up(*w, 0, row, attr);
    else shift_down(*w, row, last, attr);
  } else {
    if (up) shift_up(*w, row, last, attr);
    else shift_down(*w, 0, row, attr);
  }
  return 0;
}

}  // namespace kit
