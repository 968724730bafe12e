#include "vterm_screen.h"

#include <vterm.h>

#include <array>
#include <climits>
#include <cstdio>
#include <utility>

#include "cp437_text.h"

namespace e2e {
namespace {

// ANSI colour numbers 0-7 back to PC colours: the PC swaps blue/red and cyan/brown.
constexpr std::array<int, 8> ANSI_TO_PC = {0, 4, 2, 6, 1, 5, 3, 7};

// Grey on black, attribute 0x07, stands in for the terminal's own colours.
constexpr int DEFAULT_FG = 7;
constexpr int DEFAULT_BG = 0;

// Reads the rgb members directly, so both colours must already have been converted to RGB.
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
    // Strictly less, so on a tie the lower index wins.
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

// The default test comes first because a default colour also carries an indexed or RGB value,
// which would otherwise be matched as if the child had chosen it.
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
  // The low three bits are remapped and the bright bit kept: ANSI 12, bright blue, gives
  // ANSI_TO_PC[4] = 1, then 1 | 8 = 9.
  return ANSI_TO_PC[static_cast<std::size_t>(ansi & 7)] | (ansi & 8);
}

}  // namespace

// Plain static functions, as a C library needs; `user` is the VtermScreen given at registration,
// and friendship lets them set its private fields.
struct VtermCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) {
      self->alt_screen_ = value->boolean != 0;
      // Stays true once set, so a test can still tell after the child has gone back to the main
      // screen.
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
    // With no reply handler set, the terminal's answers are dropped.
    if (self->reply_) self->reply_(std::string_view(bytes, len));
  }
};

namespace {
// Filled by position, so the order must follow libvterm's struct. It has static lifetime because
// libvterm keeps the pointer, not a copy.
const VTermScreenCallbacks SCREEN_CALLBACKS = {
    nullptr, nullptr, nullptr, &VtermCallbacks::settermprop, &VtermCallbacks::bell, nullptr, nullptr, nullptr,
};
}  // namespace

// The alternate screen must be enabled before any input, or a switch to it is ignored. The reset
// comes last, with the callbacks already in place. libvterm holds `this` from here on, so the
// object must stay at its address.
VtermScreen::VtermScreen() : vt_(vterm_new(SCREEN_ROWS, SCREEN_COLS)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VtermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &SCREEN_CALLBACKS, this);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen and state layers too, so screen_ needs no release of its own.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(std::string_view bytes) {
  raw_.append(bytes);
  if (!latin1_) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return;
  }
  // The emulator reads UTF-8: each Latin-1 byte becomes its character.
  std::string utf8;
  for (const char c : bytes) append_utf8(utf8, static_cast<unsigned char>(c));
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

std::pair<int, int> VtermScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

void VtermScreen::resize(int rows, int cols) {
  // cell() checks its bounds against these, so they must change together with the emulator's size.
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
    // Prints the CP437 glyph for a cell that has a byte, and falls back to the terminal's own
    // glyph where ch is -1.
    append_utf8(text, c.ch >= 0 ? cp437_glyph(static_cast<unsigned char>(c.ch)) : c.glyph);
  }
  return text;
}

// Column c starts at offset 2 * c, since each attribute is padded to two digits.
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
    // Row numbers start at 0, as cell() takes them.
    std::snprintf(number, sizeof number, "%2d |", row);
    out += number;
    out += row_text(row);
    out += "|\n";
  }
  return out;
}

}  // namespace e2e
