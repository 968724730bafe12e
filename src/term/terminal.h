// The presenter: shows the screen model on the controlling terminal through
// ncursesw and reads the terminal's keys as PC key codes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "kit/display.h"
#include "kit/screen.h"
#include "term/key_decoder.h"

struct screen;  // curses' SCREEN, kept out of this header with its macros

namespace term {

class TerminalDisplay final : public kit::Display {
 public:
  TerminalDisplay() = default;  // touches nothing; probe() opens /dev/tty
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  kit::Probe probe() override;
  // Also draws the current model (kit::screen()) so the cursor takes its shape at once.
  void begin() override;
  void show(const kit::Screen& s) override;
  std::uint16_t next_key(kit::KeyWait wait) override;
  void pause_ms(int ms) override;
  void beep() override;
  void end() override;

 private:
  enum class ColourMode { none, base_and_bold, sixteen };

  bool open_tty();
  void start_colours();
  short pair_of(int foreground, int background) const;
  unsigned cell_attributes(std::uint8_t attr, short& pair) const;
  void draw_row_wide(const kit::Screen& s, int row, int first_col, int count);
  void draw_row_narrow(const kit::Screen& s, int row, int first_col, int count);
  void place_cursor(const kit::Screen& s);
  // The columns of `row` that differ between two pictures; false when none do.
  static bool changed_span(const kit::Screen& now, const kit::Screen& before, int row, int& first,
                           int& last);
  void redraw_after_resize();
  void show_cursor_after_leaving();
  [[noreturn]] void hang_up();

  int tty_fd_ = -1;
  ::screen* curses_ = nullptr;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;

  bool utf8_ = false;
  std::array<wchar_t, 256> glyphs_{};  // what each CP437 byte is shown as on UTF-8
  ColourMode colour_mode_ = ColourMode::none;
  bool pair_zero_is_grey_ = false;  // too few colour pairs: grey on black uses pair 0
  int cursor_visibility_ = -1;      // what curs_set was last told; -1 unknown
  bool clear_first_ = true;         // next show() starts from a blank terminal

  kit::Screen last_shown_{};
  bool have_last_shown_ = false;
  KeyDecoder decoder_;
};

}  // namespace term
