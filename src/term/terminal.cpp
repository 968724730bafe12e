#include "term/terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <new>

#include "term/rescue.h"

namespace term {
namespace {

// How long after a byte the next of the same burst may come, before what
// is held is settled: a lone Esc in a wait that any key ends becomes a key,
// a sequence or a character cut short is dropped. A terminal writes the
// sequence of a key at once, so its bytes come in one burst, over a link
// that splits one write (ssh on a slow or busy line) within a few
// milliseconds too; 100 ms is as long as a lone Esc may take and still feel
// immediate, like a keystroke.
constexpr std::chrono::microseconds QUIET{100000};
constexpr std::chrono::microseconds NO_LIMIT{-1};

// Asks whether the terminal has left and right margins (DECRQM, mode 69).
constexpr const char* MARGINS_QUERY = "\x1b[?69$p";

using Clock = std::chrono::steady_clock;

}  // namespace

TerminalDisplay::~TerminalDisplay() { end(); }

void TerminalDisplay::terminal_size(int& rows, int& cols) const {
  if (tty_.size(rows, cols)) return;
  rows = caps_ && caps_->rows > 0 ? caps_->rows : kit::SCREEN_ROWS;
  cols = caps_ && caps_->cols > 0 ? caps_->cols : kit::SCREEN_COLS;
}

kit::Probe TerminalDisplay::probe() {
  if (!tty_.open()) return kit::Probe::no_terminal;
  if (!caps_) {
    switch (load_entry(tty_.fd())) {
      case EntryLoad::loaded: break;
      case EntryLoad::unknown: return kit::Probe::unknown_type;
      case EntryLoad::unreadable: return kit::Probe::unreadable_type;
      case EntryLoad::no_handle: return kit::Probe::no_handle;
      case EntryLoad::no_memory: return kit::Probe::no_memory;
    }
    caps_ = read_capabilities();
    free_entry();
  }
  if (caps_->hc || caps_->cup.empty()) return kit::Probe::cannot_address;
  int rows = 0, cols = 0;
  terminal_size(rows, cols);
  if (cols < kit::SCREEN_COLS) return kit::Probe::narrow;
  return kit::Probe::ready;
}

void TerminalDisplay::begin() {
  if (begun_) return;
  if (!caps_ && probe() != kit::Probe::ready) return;
  if (!tty_.save_modes()) return;

  // Only the character set matters here: the glyphs, their widths, the keys.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const Capabilities& caps = *caps_;
  const bool line_drawing = !caps.smacs.empty() && !caps.rmacs.empty();
  glyphs_ = std::make_unique<GlyphTable>(codeset != nullptr ? codeset : "", line_drawing ? caps.acsc : "");
  attributes_ = std::make_unique<Attributes>(caps);
  painter_ = std::make_unique<Painter>(caps, *glyphs_, *attributes_);
  decoder_ = KeyDecoder(glyphs_->utf8() ? InputEncoding::utf8 : InputEncoding::eight_bit, keys_of_entry(caps.keys));
  auto_margins_off_ = caps.am && !caps.xenl && !caps.rmam.empty();

  // Signals watched before the size is read: a resize after the read is then
  // seen, and one before it at worst draws the screen once more.
  Tty::watch_signals();
  int rows = 0, cols = 0;
  terminal_size(rows, cols);
  shown_.forget(rows, cols);
  begun_ = true;
  enter();
  show(kit::screen());
}

void TerminalDisplay::enter() {
  const Capabilities& caps = *caps_;
  tty_.set_raw();
  out_ += caps.smcup;
  out_ += caps.enacs;
  out_ += caps.smkx;
  if (auto_margins_off_) out_ += caps.rmam;
  // The answer comes while the opening effect pauses; nothing waits for it.
  // Sent before the first clear, so that a terminal that shows it instead
  // leaves nothing behind.
  if (!asked_margins_) {
    out_ += MARGINS_QUERY;
    asked_margins_ = true;
  }
  rescue_strings_ = leaving_strings();
  rescue::arm(tty_.fd(), tty_.saved_modes(), rescue_strings_);
}

std::string TerminalDisplay::leaving_strings() const {
  const Capabilities& caps = *caps_;
  std::string s = painter_->unset_regions(shown_, shown_.rows);
  s += caps.sgr0;
  if (auto_margins_off_) s += caps.smam;
  s += caps.rmkx;
  s += caps.cnorm;
  if (caps.rmcup.empty()) {
    // No screen of its own to leave: the shell goes on below the picture.
    s += expand(caps.cup, shown_.rows - 1, 0);
  } else {
    // Leaving the alternate screen restores the cursor saved on entering
    // it, and some terminals save its being hidden with it.
    s += caps.rmcup;
    s += caps.cnorm;
  }
  return s;
}

void TerminalDisplay::leave() {
  out_ += leaving_strings();
  flush();
  tty_.restore_modes();
}

void TerminalDisplay::paint() {
  if (!have_last_) return;
  make_target(target_, last_, shown_.rows, shown_.cols, *glyphs_, *attributes_, have_target_ ? &target_model_ : nullptr);
  target_model_ = last_;
  have_target_ = true;
  painter_->use_margins(decoder_.margins_answer().value_or(false));
  painter_->paint(shown_, target_, out_);
  // The rescue undoes whatever the terminal has been told to keep.
  std::string strings = leaving_strings();
  if (strings != rescue_strings_) {
    rescue_strings_ = std::move(strings);
    rescue::update(rescue_strings_);
  }
  flush();
}

void TerminalDisplay::show(const kit::Screen& s) {
  if (!begun_) return;
  if (&s != &last_) last_ = s;
  have_last_ = true;
  paint();
}

void TerminalDisplay::flush() {
  if (out_.empty()) return;
  bool written = false;
  {
    rescue::HoldFatalSignals hold;
    written = tty_.write_all(out_);
  }
  out_.clear();
  if (!written) hang_up();
}

void TerminalDisplay::read_input() {
  std::uint8_t bytes[256];
  const std::size_t n = tty_.read(bytes, sizeof bytes);
  if (n == 0) hang_up();
  if (n == SIZE_MAX) return;  // interrupted
  for (std::size_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
}

void TerminalDisplay::handle_signals() {
  if (Tty::take_suspend()) suspend();
  // The size is read after the flag is taken, so a resize that comes while
  // the screen is drawn for the last one sets it again and is drawn for too.
  while (Tty::take_resize()) resized();
}

void TerminalDisplay::suspend() {
  leave();
  Tty::stop_now();
  // Continued: what the shell left is the user's terminal now, at whatever
  // size it has come back.
  tty_.save_modes();
  rescue::update_modes(tty_.saved_modes());
  // A resize from before is in the size read now; one that comes after the
  // read stays pending and is drawn for.
  Tty::take_resize();
  int rows = 0, cols = 0;
  terminal_size(rows, cols);
  shown_.forget(rows, cols);
  enter();
  paint();
  flush();
}

void TerminalDisplay::resized() {
  int rows = 0, cols = 0;
  terminal_size(rows, cols);
  // What was on the terminal may be anywhere now: all of it is drawn again.
  out_ += painter_->unset_regions(shown_, rows);
  shown_.forget(rows, cols);
  paint();
  flush();
}

std::uint16_t TerminalDisplay::next_key(kit::KeyWait wait) {
  if (!begun_) begin();
  if (!begun_) hang_up();  // no terminal to read keys from
  flush();
  for (;;) {
    if (const auto key = decoder_.next_key()) return *key;
    switch (tty_.wait(decoder_.held(wait) ? QUIET : NO_LIMIT)) {
      case Tty::Event::input: read_input(); break;
      case Tty::Event::signal: handle_signals(); break;
      case Tty::Event::timeout: decoder_.quiet(wait); break;
    }
  }
}

void TerminalDisplay::pause_ms(int ms) {
  flush();
  if (!begun_) {
    if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
    return;
  }
  // Keys typed meanwhile, and the terminal's answers, are taken in.
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    switch (tty_.wait(left)) {
      case Tty::Event::input: read_input(); break;
      case Tty::Event::signal: handle_signals(); break;
      case Tty::Event::timeout: return;
    }
  }
}

void TerminalDisplay::beep() {
  if (begun_) out_ += caps_->bel;
}

void TerminalDisplay::hang_up() {
  rescue::give_back_now();
  rescue::disarm();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hup, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

void TerminalDisplay::end() {
  if (!begun_) return;
  try {
    leave();
  } catch (const std::bad_alloc&) {
    // No memory for the strings that leave full-screen mode: what was ready
    // goes out, then those kept for a fatal signal, made when there was.
    if (!rescue_strings_.empty()) tty_.write_all(out_);
    out_.clear();
    rescue::give_back_now();
    tty_.restore_modes();
  }
  rescue::disarm();
  Tty::unwatch_signals();
  begun_ = false;
  have_last_ = false;
  have_target_ = false;
}

}  // namespace term
