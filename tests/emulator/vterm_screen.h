// A terminal emulator fed with a child's output, read back as PC text cells: it wraps at a
// right margin, may erase in its own colours or fill the last column after a repeat, and tells
// its own colours from grey on black.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

struct VTerm;
struct VTermScreen;

namespace e2e {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLS = 80;

// One terminal cell as the PC would hold it.
struct Cell {
  int ch = 0x20;                   // CP437 byte, or -1 when the glyph has none
  std::uint8_t attr = 0x07;        // PC text attribute: fg, bg << 4, blink << 7
  bool bright_background = false;  // a background PC 8-15, which no attribute can hold
  char32_t glyph = U' ';           // what the terminal shows, for messages
  // The terminal's own colours, which the attribute reads as grey on black: on a light
  // background they are not.
  bool default_fg = true;
  bool default_bg = true;
};

class VtermScreen {
 public:
  VtermScreen();
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Everything the child wrote, in order.
  void feed(std::string_view bytes);
  // Where the terminal's own answers (to status queries) go.
  void on_reply(std::function<void(std::string_view)> reply) { reply_ = std::move(reply); }

  // A terminal that takes its input as Latin-1 rather than UTF-8.
  void take_latin1(bool yes) { latin1_ = yes; }
  // A terminal without back-colour erase: what it erases, by an erase or by scrolling, takes
  // its own colours whatever the pen.
  void erase_in_own_colours(bool yes) { own_colour_erase_ = yes; }
  // A terminal whose repeat (REP) of a character that stops one short of the last column
  // fills that column too, as some do: the cursor then waits there to wrap.
  void repeat_fills_last_column(bool yes) { repeat_fills_last_column_ = yes; }

  // A new size, as the terminal takes it when its window is resized; 80 x 25 at first.
  void resize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Cells outside the terminal read as blanks in 0x07.
  Cell cell(int row, int col) const;
  bool alt_screen() const { return alt_screen_; }
  bool alt_screen_ever() const { return alt_screen_ever_; }
  bool cursor_visible() const { return cursor_visible_; }
  // Where the cursor stands: row, then column.
  std::pair<int, int> cursor() const;
  // The window title as the child last set it (OSC 0 or 2); empty when never set.
  const std::string& title() const { return title_; }
  int bells() const { return bells_; }
  const std::string& raw() const { return raw_; }

  // The row's glyphs as UTF-8.
  std::string row_text(int row) const;
  // The row's attributes as two hex digits a cell.
  std::string row_attrs(int row) const;
  // Every row's text, numbered, for failure messages.
  std::string dump() const;

 private:
  friend struct VtermCallbacks;

  // The emulator does not wrap at a right margin, nor erase in its own colours when asked
  // to: the bytes go to it one piece at a time, and the pieces that need it are helped.
  void write(std::string_view bytes);
  void write_piece(std::string_view piece);
  void write_to_emulator(std::string_view bytes);
  void erase_in_own_colours_now(std::string_view piece);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::function<void(std::string_view)> reply_;
  std::string raw_;
  bool alt_screen_ = false;
  bool alt_screen_ever_ = false;
  bool cursor_visible_ = true;
  bool latin1_ = false;
  bool own_colour_erase_ = false;
  bool repeat_fills_last_column_ = false;
  std::string unfinished_;  // the start of a sequence or a character that the next feed ends
  // Left and right margins (DECLRMM): a glyph in the right-margin column leaves the cursor
  // waiting to go on at the left margin of the next row.
  bool margin_mode_ = false;
  int left_margin_ = 0;
  int right_margin_ = -1;  // -1: the last column
  bool margin_wrap_waits_ = false;
  std::string title_;
  int bells_ = 0;
  int rows_ = SCREEN_ROWS;
  int cols_ = SCREEN_COLS;
};

}  // namespace e2e
