#include "vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "cp437_text.h"

namespace e2e {
namespace {

// ANSI colour numbers 0-7 back to PC colours: the PC swaps blue/red and cyan/brown.
constexpr std::array<int, 8> ANSI_TO_PC = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int DEFAULT_FG = 7;
constexpr int DEFAULT_BG = 0;

int squared_distance(const VTermColor& a, const VTermColor& b) {
  const int dr = a.rgb.red - b.rgb.red;
  const int dg = a.rgb.green - b.rgb.green;
  const int db = a.rgb.blue - b.rgb.blue;
  return dr * dr + dg * dg + db * db;
}

// An RGB colour (or a 256-colour index past 15) as the nearest of the terminal's 16.
int nearest_ansi(const VTermScreen* screen, VTermColor colour) {
  vterm_screen_convert_color_to_rgb(screen, &colour);
  int best = 0;
  int best_distance = INT_MAX;
  for (int index = 0; index < 16; ++index) {
    VTermColor candidate;
    vterm_color_indexed(&candidate, static_cast<std::uint8_t>(index));
    vterm_screen_convert_color_to_rgb(screen, &candidate);
    const int distance = squared_distance(colour, candidate);
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

int pc_colour(const VTermScreen* screen, const VTermColor& colour, int default_colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return default_colour;
  }
  int ansi = 0;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    ansi = colour.indexed.idx;
  } else {
    ansi = nearest_ansi(screen, colour);
  }
  return ANSI_TO_PC[static_cast<std::size_t>(ansi & 7)] | (ansi & 8);
}

}  // namespace

struct VtermCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) {
      self->alt_screen_ = value->boolean != 0;
      self->alt_screen_ever_ = self->alt_screen_ever_ || self->alt_screen_;
    } else if (prop == VTERM_PROP_CURSORVISIBLE) {
      self->cursor_visible_ = value->boolean != 0;
    } else if (prop == VTERM_PROP_TITLE) {
      self->title_ = value->string != nullptr ? value->string : "";
    }
    return 1;
  }

  static int bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }

  static void output(const char* bytes, std::size_t len, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (self->reply_) self->reply_(std::string_view(bytes, len));
  }
};

namespace {
const VTermScreenCallbacks SCREEN_CALLBACKS = {
    nullptr, nullptr, nullptr, &VtermCallbacks::settermprop, &VtermCallbacks::bell, nullptr, nullptr, nullptr,
};
}  // namespace

VtermScreen::VtermScreen() : vt_(vterm_new(SCREEN_ROWS, SCREEN_COLS)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VtermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &SCREEN_CALLBACKS, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(std::string_view bytes) {
  raw_.append(bytes);
  if (!latin1_) {
    write(bytes);
    return;
  }
  // The emulator reads UTF-8: each Latin-1 byte becomes its character.
  std::string utf8;
  for (const char c : bytes) append_utf8(utf8, static_cast<unsigned char>(c));
  write(utf8);
}

namespace {

// How long the piece at the start of `s` is: an escape sequence, a control, a character;
// 0 when `s` ends before the piece does.
std::size_t piece_length(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char first = byte(0);
  if (first == 0x1B) {
    if (s.size() < 2) return 0;
    const unsigned char second = byte(1);
    if (second == '[') {
      std::size_t i = 2;
      while (i < s.size() && byte(i) >= 0x20 && byte(i) <= 0x3F) ++i;
      return i < s.size() ? i + 1 : 0;
    }
    if (second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X') {
      for (std::size_t i = 2; i < s.size(); ++i) {
        if (byte(i) == 0x07) return i + 1;
        if (byte(i) == 0x1B) return i + 1 < s.size() ? i + 2 : 0;
      }
      return 0;
    }
    std::size_t i = 1;
    while (i < s.size() && byte(i) >= 0x20 && byte(i) <= 0x2F) ++i;
    return i < s.size() ? i + 1 : 0;
  }
  if (first < 0xC0) return 1;
  const std::size_t length = first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return 0;
    if ((byte(i) & 0xC0) != 0x80) return i;  // cut short: the emulator sorts it out
  }
  return length;
}

bool is_glyph(std::string_view piece) {
  const auto first = static_cast<unsigned char>(piece[0]);
  return (first >= 0x20 && first != 0x7F) || first >= 0x80;
}

// A control sequence's final byte, and its parameters; 0 for any other piece.
char csi_final(std::string_view piece, std::string_view& parameters) {
  if (piece.size() < 3 || piece[0] != 0x1B || piece[1] != '[') return 0;
  parameters = piece.substr(2, piece.size() - 3);
  return piece.back();
}

// The pieces that erase cells: erasing in the line, in the screen, characters; inserting and
// deleting; and the moves down and up that scroll at the region's edge.
bool erases(std::string_view piece) {
  if (piece == "\n" || piece == "\v" || piece == "\f") return true;
  if (piece == "\x1b" "D" || piece == "\x1b" "E" || piece == "\x1b" "M") return true;
  std::string_view parameters;
  const char final = csi_final(piece, parameters);
  return final != 0 && std::string_view("KJXP@LMST").find(final) != std::string_view::npos;
}

// What leaves the pen where a glyph waiting to wrap still waits: attributes, the character
// set, a bell, a title.
bool keeps_wrap_waiting(std::string_view piece) {
  if (piece == "\x07" || piece == "\x0e" || piece == "\x0f") return true;
  if (piece[0] != 0x1B) return false;
  std::string_view parameters;
  if (csi_final(piece, parameters) == 'm') return true;
  if (piece.size() == 3 && (piece[1] == '(' || piece[1] == ')')) return true;
  return piece[1] == ']';
}

// "3;10" as 3 and 10; a number left out is -1.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> out;
  int n = -1;
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      n = (n < 0 ? 0 : n * 10) + (c - '0');
    } else if (c == ';') {
      out.push_back(n);
      n = -1;
    }
  }
  out.push_back(n);
  return out;
}

// The parameters that set the pen's foreground (`base` 30) or background (40) to `colour`.
std::string sgr_colour(const VTermColor& colour, int base) {
  if ((base == 30 && VTERM_COLOR_IS_DEFAULT_FG(&colour)) || (base == 40 && VTERM_COLOR_IS_DEFAULT_BG(&colour))) {
    return std::to_string(base + 9);
  }
  if (VTERM_COLOR_IS_RGB(&colour)) {
    return std::to_string(base + 8) + ";2;" + std::to_string(colour.rgb.red) + ";" +
           std::to_string(colour.rgb.green) + ";" + std::to_string(colour.rgb.blue);
  }
  const int index = colour.indexed.idx;
  if (index < 8) return std::to_string(base + index);
  if (index < 16) return std::to_string(base + 60 + index - 8);
  return std::to_string(base + 8) + ";5;" + std::to_string(index);
}

}  // namespace

void VtermScreen::write(std::string_view bytes) {
  std::string buffer = std::move(unfinished_);
  unfinished_.clear();
  buffer.append(bytes);
  std::string_view rest = buffer;
  // Pieces that need no help go to the emulator together.
  std::size_t plain = 0;
  while (plain < rest.size()) {
    const std::size_t length = piece_length(rest.substr(plain));
    if (length == 0) break;
    const std::string_view piece = rest.substr(plain, length);
    const bool helped = (own_colour_erase_ && erases(piece)) || (margin_mode_ && is_glyph(piece)) ||
                        (piece.size() > 2 && piece[0] == 0x1B && piece[1] == '[' &&
                         (piece.back() == 'h' || piece.back() == 'l' || piece.back() == 's' ||
                          (repeat_fills_last_column_ && piece.back() == 'b')));
    if (!helped) {
      if (!keeps_wrap_waiting(piece) && !is_glyph(piece)) margin_wrap_waits_ = false;
      plain += length;
      continue;
    }
    write_to_emulator(rest.substr(0, plain));
    write_piece(piece);
    rest.remove_prefix(plain + length);
    plain = 0;
  }
  write_to_emulator(rest.substr(0, plain));
  unfinished_ = std::string(rest.substr(plain));
}

void VtermScreen::write_piece(std::string_view piece) {
  std::string_view parameters;
  const char final = csi_final(piece, parameters);
  if ((final == 'h' || final == 'l') && !parameters.empty() && parameters[0] == '?') {
    for (const int mode : numbers(parameters.substr(1))) {
      if (mode != 69) continue;
      margin_mode_ = final == 'h';
      if (!margin_mode_) {
        left_margin_ = 0;
        right_margin_ = -1;
      }
    }
  } else if (final == 's' && margin_mode_) {
    const std::vector<int> margins = numbers(parameters);
    left_margin_ = std::max(0, margins[0] - 1);
    right_margin_ = margins.size() > 1 && margins[1] > 0 ? margins[1] - 1 : -1;
  }

  if (margin_mode_ && is_glyph(piece)) {
    const int right = right_margin_ < 0 || right_margin_ >= cols_ - 1 ? -1 : right_margin_;
    if (margin_wrap_waits_) {
      margin_wrap_waits_ = false;
      const auto [row, col] = cursor();
      if (right >= 0 && col == right + 1) {
        // At the left margin, then down a row, scrolling within the margins at the region's foot.
        write_piece("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(left_margin_ + 1) + "H");
        write_piece("\n");
      }
    }
    const int col = cursor().second;
    write_to_emulator(piece);
    margin_wrap_waits_ = right >= 0 && col == right;
    return;
  }
  if (!keeps_wrap_waiting(piece)) margin_wrap_waits_ = false;
  if (final == 'b' && repeat_fills_last_column_) {
    const auto [row, col] = cursor();
    const int count = std::max(1, numbers(parameters)[0]);
    write_to_emulator(piece);
    if (col + count - 1 == cols_ - 2) {
      // The character repeated, once more: it is the one left of the cursor.
      VTermScreenCell repeated{};
      vterm_screen_get_cell(screen_, VTermPos{row, cols_ - 2}, &repeated);
      std::string utf8;
      append_utf8(utf8, repeated.chars[0]);
      write_to_emulator(utf8);
    }
    return;
  }
  if (own_colour_erase_ && erases(piece)) {
    erase_in_own_colours_now(piece);
    return;
  }
  write_to_emulator(piece);
}

void VtermScreen::erase_in_own_colours_now(std::string_view piece) {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue fg{}, bg{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  write_to_emulator("\x1b[39;49m");
  write_to_emulator(piece);
  write_to_emulator("\x1b[" + sgr_colour(fg.color, 30) + ";" + sgr_colour(bg.color, 40) + "m");
}

void VtermScreen::write_to_emulator(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::pair<int, int> VtermScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

void VtermScreen::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

Cell VtermScreen::cell(int row, int col) const {
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return Cell{};
  VTermScreenCell vc{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &vc);

  Cell out;
  out.glyph = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
  out.default_fg = VTERM_COLOR_IS_DEFAULT_FG(&vc.fg);
  out.default_bg = VTERM_COLOR_IS_DEFAULT_BG(&vc.bg);
  out.ch = vc.chars[1] != 0 ? -1 : cp437_byte(out.glyph);

  int fg = pc_colour(screen_, vc.fg, DEFAULT_FG);
  int bg = pc_colour(screen_, vc.bg, DEFAULT_BG);
  // A terminal short of colours shows a bright foreground as bold plus the base colour.
  if (vc.attrs.bold) fg |= 8;
  if (vc.attrs.reverse) std::swap(fg, bg);
  out.bright_background = bg > 7;
  out.attr = static_cast<std::uint8_t>(fg | (bg & 7) << 4 | (vc.attrs.blink ? 0x80 : 0));
  return out;
}

std::string VtermScreen::row_text(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) {
    const Cell c = cell(row, col);
    append_utf8(text, c.ch >= 0 ? cp437_glyph(static_cast<unsigned char>(c.ch)) : c.glyph);
  }
  return text;
}

std::string VtermScreen::row_attrs(int row) const {
  std::string attrs;
  for (int col = 0; col < cols_; ++col) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", cell(row, col).attr);
    attrs += hex;
  }
  return attrs;
}

std::string VtermScreen::dump() const {
  std::string out;
  for (int row = 0; row < rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d |", row);
    out += number;
    out += row_text(row);
    out += "|\n";
  }
  return out;
}

}  // namespace e2e
