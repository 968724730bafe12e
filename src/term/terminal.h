// The presenter: shows the screen model on the controlling terminal through
// its terminfo entry, and reads the terminal's keys as PC key codes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarnwick/kit/display.h"
#include "tarnwick/kit/screen.h"
#include "attributes.h"
#include "capabilities.h"
#include "glyphs.h"
#include "key_decoder.h"
#include "pacer.h"
#include "painter.h"
#include "queries.h"
#include "shown.h"
#include "tty.h"

namespace term {

class TerminalDisplay final : public kit::Display {
 public:
  TerminalDisplay() = default;  // touches nothing; probe() opens /dev/tty
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  kit::Probe probe() override;
  // Enters full-screen mode; the first show() draws the first picture.
  void begin() override;
  void show(const kit::Screen& s) override;
  std::uint16_t next_key(kit::KeyWait wait) override;
  std::uint16_t next_key_or_wake(kit::KeyWait wait, std::span<const int> watched) override;
  void pause_step(int step, int step_ms) override;
  void beep() override;
  void end() override;

 private:
  // Full-screen mode and the terminal's modes, on and off (also around a suspend).
  void enter();
  // With `clear`, a terminal without a screen of its own is cleared.
  void leave(bool clear);
  struct RescueFor;
  // What undoes full-screen mode, with the regions and margins of `undo`.
  // With `pen_at_defaults`, the record says the pen is reset already, which
  // leaving the alternate screen then leaves as it is.
  std::string leaving_strings(const RescueFor& undo, bool clear = false, bool pen_at_defaults = false) const;
  bool cleared(const kit::Screen& s) const;
  // Paints `s`; while the terminal has not taken what it was sent, keeps it
  // to be painted once it has.
  void paint(const kit::Screen& s);
  // Paints the latest model: the one kept back, else the one last shown.
  void paint_latest();
  // Hands the terminal what it takes now; the rest waits in out_.
  void flush();
  // Until the terminal has taken everything, with `latest` the picture kept
  // back too.
  void drain(bool latest);
  // Before the program sleeps: a picture kept back, once the terminal has
  // taken the last; the cursor where it waits and the pen at the terminal's
  // defaults; then what the terminal takes.
  void settle();
  // Writes out_ from sent_ on as far as the terminal takes it now; false
  // when the terminal has gone.
  bool write_out();
  // Reads what the terminal sent; ends the run when it has gone.
  void read_input();
  void handle_signals();
  void suspend();
  void resized();
  void terminal_size(int& rows, int& cols) const;
  [[noreturn]] void hang_up();
  // The wait of next_key, watching `watched` too: the key, or WATCH_WAKE.
  std::uint16_t wait_for_key(kit::KeyWait wait, std::span<const int> watched);
  // What ended a wait on the terminal.
  enum class Woke { input, signal, time_limit, writable, watched };
  // Waits at most `timeout` (negative: no limit) for input, a signal or one
  // of `watched` readable; while output is held, for the terminal to take
  // more too. A signal comes first, then input.
  Woke await(std::chrono::microseconds timeout, std::span<const int> watched = {}) const;

  Tty tty_;
  std::optional<Capabilities> caps_;
  std::optional<GlyphTable> built_glyphs_;  // none in a UTF-8 locale
  const GlyphTable* glyphs_ = nullptr;
  std::unique_ptr<Attributes> attributes_;
  std::unique_ptr<Painter> painter_;
  TerminalQueries queries_;
  KeyDecoder decoder_;  // hands the answers to queries_
  Pacer pacer_;
  Shown shown_;
  bool begun_ = false;
  bool auto_margins_off_ = false;  // rmam sent: the entry wraps at once otherwise
  // What is to go to the terminal, from its first byte: of that, sent_
  // bytes are written; while held_, the terminal has not taken the rest.
  std::string out_;
  std::size_t sent_ = 0;
  bool held_ = false;
  // The latest model shown while held_, not painted yet.
  std::optional<kit::Screen> owed_;
  std::string rescue_strings_;
  // What the rescue's strings were made for: they change only with these.
  struct RescueFor {
    bool region = false, margins = false;
    int rows = 0;
    bool operator==(const RescueFor&) const = default;
  };
  RescueFor rescue_for_;
  RescueFor rescue_for() const { return {shown_.region.set(), shown_.margin_mode, shown_.rows.n}; }
  // The rescue's strings made for `undo`, unless they are already.
  void rescue_undoes(const RescueFor& undo);
  Target target_;
  bool have_target_ = false;
  // The model last shown, which target_ was made from; none outside
  // full-screen mode. Not made before begin(): a blank model made with the
  // presenter would only be written over.
  std::optional<kit::Screen> last_;
};

}  // namespace term
