#include "terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <new>

#include "tarnwick/kit/keys.h"
#include "tarnwick/term/presenter.h"
#include "rescue.h"
#include "signal_pipe.h"
#include "unfinished.h"
#include "wait.h"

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

// The most descriptors a key's wait watches besides the terminal's own.
constexpr std::size_t MOST_WATCHED = 4;
static_assert(3 + MOST_WATCHED <= MOST_AWAITED, "the signal pipe, the terminal twice and the watched");
// Narrower than this is the PC's 40-column mode, which the picture never had.
constexpr int NARROWEST_COLS = 41;

// Now on the clock that pauses are counted on.
Pacer::Time monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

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
  // Narrower than 80 columns but wider than 40 shows the picture's left part.
  if (cols < NARROWEST_COLS) return kit::Probe::narrow;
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
  glyphs_ = &glyphs_for(codeset != nullptr ? codeset : "", line_drawing ? caps.acsc : "", built_glyphs_);
  attributes_ = std::make_unique<Attributes>(caps);
  painter_ = std::make_unique<Painter>(caps, *glyphs_, *attributes_);
  target_.cursor_parks = painter_->parks_cursor();
  // Answers are taken afresh each time, though the queries go out the first time only.
  queries_.forget_answers();
  decoder_ = KeyDecoder(glyphs_->utf8() ? InputEncoding::utf8 : InputEncoding::eight_bit, keys_of_entry(caps.keys),
                        &queries_);
  auto_margins_off_ = caps.am && !caps.xenl && !caps.rmam.empty();

  // Signals watched before the size is read: a resize after the read is then
  // seen, and one before it at worst draws the screen once more.
  signal_pipe::watch();
  int rows = 0, cols = 0;
  terminal_size(rows, cols);
  shown_.forget(Row{rows}, Col{cols});
  begun_ = true;
  enter();
  // The model as it is now (blank) is not painted: the frame comes next, and
  // its first picture clears the terminal and sets the cursor's shape.
  last_ = kit::screen();
}

void TerminalDisplay::enter() {
  const Capabilities& caps = *caps_;
  tty_.set_raw();
  out_ += caps.smcup;
  out_ += caps.enacs;
  out_ += caps.smkx;
  if (auto_margins_off_) out_ += caps.rmam;
  // The answers come while the opening effect pauses; nothing waits for
  // them. Sent before the first clear, so that a terminal that shows them
  // instead leaves nothing behind.
  queries_.ask(out_, caps, painter_->can_repeat());
  rescue_for_ = rescue_for();
  rescue_strings_ = leaving_strings(rescue_for_);
  rescue::arm(tty_.fd(), tty_.saved_modes(), rescue_strings_);
}

std::string TerminalDisplay::leaving_strings(const RescueFor& undo, bool clear, bool pen_at_defaults) const {
  const Capabilities& caps = *caps_;
  std::string s = painter_->unset_regions(undo.margins, undo.region, Row{undo.rows});
  // Where the picture stays, or a clear takes the pen's colours, the reset goes
  // out whatever the record says.
  if (!pen_at_defaults || caps.rmcup.empty()) s += attributes_->reset();
  if (auto_margins_off_) s += caps.smam;
  s += caps.rmkx;
  if (caps.rmcup.empty()) {
    // No screen of its own to leave: a cleared picture is cleared in the
    // terminal's own colours, the pen reset before it, and the shell starts
    // at its top; any other stays, and the shell goes on below it.
    s += caps.cnorm;
    s += clear ? caps.clear : expand(caps.cup, shown_.rows.n - 1, 0);
  } else {
    // Leaving the alternate screen restores the cursor saved on entering
    // it, and some terminals save its being hidden with it: the cursor is
    // shown once that is done.
    s += caps.rmcup;
    s += caps.cnorm;
  }
  return s;
}

void TerminalDisplay::leave(bool clear) {
  // What the terminal was sent goes first, and a picture kept back where it
  // stays on the terminal.
  drain(caps_->rmcup.empty() && !clear);
  // The pen is reset here unless the record says it is at the terminal's
  // defaults already; the rescue, which may cut into a picture, resets it
  // whatever the record says.
  out_ += leaving_strings(rescue_for(), clear, shown_.pen == DEFAULT_LOOK && shown_.line_drawing == 0);
  drain(false);
  tty_.restore_modes();
}

// Spaces and nothing else on black: the screen as a clear leaves it.
bool TerminalDisplay::cleared(const kit::Screen& s) const {
  const std::uint8_t blank = glyphs_->canonical(' ');
  for (int r = 0; r < kit::SCREEN_ROWS; ++r) {
    for (int c = 0; c < kit::SCREEN_COLS; ++c) {
      const kit::Cell& cell = s.at(r, c);
      if (glyphs_->canonical(cell.ch) != blank || (cell.attr & 0xF0) != 0) return false;
    }
  }
  return true;
}

void TerminalDisplay::paint(const kit::Screen& s) {
  if (!last_) return;
  // A terminal that has not taken what it was sent (a stalled link) is sent
  // no more pictures: once it has, it gets the latest, as what differs.
  if (held_) {
    owed_ = s;
    return;
  }
  painter_->use_repeat(queries_.repeats().value_or(false));
  // The target is made again from what changed since the model last shown,
  // which it brings up to date.
  make_target(target_, s, shown_.rows, shown_.cols, *glyphs_, *attributes_, have_target_ ? &*last_ : nullptr);
  if (!have_target_ && &s != &*last_) last_ = s;
  have_target_ = true;
  painter_->use_margins(queries_.margins().value_or(false));
  painter_->paint(shown_, target_, out_);
  flush();
}

void TerminalDisplay::paint_latest() {
  if (!last_) return;
  if (!owed_) return paint(*last_);
  const kit::Screen latest = *owed_;
  owed_.reset();
  paint(latest);
}

void TerminalDisplay::show(const kit::Screen& s) {
  if (!begun_) return;
  paint(s);
}

void TerminalDisplay::flush() {
  // Nothing waits to go out: the write that sent the last of it brought the
  // rescue's strings up to date, and only what is painted changes them.
  if (!begun_ || (!held_ && out_.empty())) return;
  // The rescue undoes whatever the terminal has been told to keep: until it
  // has taken all it was sent, what it was told before as well.
  RescueFor undo = rescue_for();
  undo.region = undo.region || rescue_for_.region;
  undo.margins = undo.margins || rescue_for_.margins;
  rescue_undoes(undo);
  if (!write_out()) hang_up();
  held_ = !out_.empty();
  if (!held_) rescue_undoes(rescue_for());
}

void TerminalDisplay::rescue_undoes(const RescueFor& undo) {
  if (undo == rescue_for_) return;
  rescue_for_ = undo;
  std::string strings = leaving_strings(undo);
  if (strings != rescue_strings_) {
    rescue_strings_ = std::move(strings);
    rescue::update(rescue_strings_);
  }
}

void TerminalDisplay::drain(bool latest) {
  for (;;) {
    flush();
    if (held_) {
      tty_.wait_writable();
    } else if (latest && owed_) {
      paint_latest();
    } else {
      return;
    }
  }
}

void TerminalDisplay::settle() {
  flush();
  if (!held_ && owed_) paint_latest();
  if (held_) return;
  if (have_target_) painter_->settle(shown_, target_, out_);
  flush();
}

bool TerminalDisplay::write_out() {
  const std::string_view bytes = out_;
  while (sent_ < bytes.size()) {
    long n = 0;
    {
      // The ending signals wait for one write, never for the terminal: a
      // link that stalls must not hold them. The rescue then finishes the
      // sequence that the write cut in two before its own strings.
      rescue::HoldFatalSignals hold;
      n = tty_.write_some(bytes.substr(sent_));
      if (n > 0) {
        sent_ += static_cast<std::size_t>(n);
        // Only a write the terminal took part of leaves anything unfinished;
        // out_ begins between two sequences, so where the cut falls is known.
        if (sent_ < bytes.size()) rescue::set_unfinished(bytes.substr(sent_, unfinished_end(bytes, sent_) - sent_));
        else rescue::set_unfinished({});
      }
    }
    if (n < 0) return false;
    if (n == 0) return true;  // the rest waits until the terminal takes more
  }
  out_.clear();
  sent_ = 0;
  return true;
}

void TerminalDisplay::read_input() {
  std::uint8_t bytes[256];
  const std::size_t n = tty_.read(bytes, sizeof bytes);
  if (n == 0) hang_up();
  if (n == SIZE_MAX) return;  // interrupted
  for (std::size_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
}

void TerminalDisplay::handle_signals() {
  if (signal_pipe::take_suspend()) suspend();
  // The size is read after the flag is taken, so a resize that comes while
  // the screen is drawn for the last one sets it again and is drawn for too.
  while (signal_pipe::take_resize()) resized();
}

void TerminalDisplay::suspend() {
  leave(false);
  signal_pipe::stop_now();
  // Continued: what the shell left is the user's terminal now, at whatever
  // size it has come back.
  tty_.save_modes();
  rescue::update_modes(tty_.saved_modes());
  // A resize from before is in the size read now; one that comes after the
  // read stays pending and is drawn for.
  signal_pipe::take_resize();
  int rows = 0, cols = 0;
  terminal_size(rows, cols);
  shown_.forget(Row{rows}, Col{cols});
  enter();
  paint_latest();
  flush();
}

void TerminalDisplay::resized() {
  int rows = 0, cols = 0;
  terminal_size(rows, cols);
  // What was on the terminal may be anywhere now: all of it is drawn again.
  // While it has not taken all it was sent, what it reads first may still
  // set a region made for another size: the region goes whatever the record says.
  out_ += painter_->unset_regions(shown_.margin_mode || held_, shown_.region.set() || held_, Row{rows});
  shown_.forget(Row{rows}, Col{cols});
  paint_latest();
  flush();
}

std::uint16_t TerminalDisplay::next_key(kit::KeyWait wait) { return wait_for_key(wait, {}); }

std::uint16_t TerminalDisplay::next_key_or_wake(kit::KeyWait wait, std::span<const int> watched) {
  return wait_for_key(wait, watched);
}

std::uint16_t TerminalDisplay::wait_for_key(kit::KeyWait wait, std::span<const int> watched) {
  if (!begun_) begin();
  if (!begun_) hang_up();  // no terminal to read keys from
  for (;;) {
    if (const auto key = decoder_.next_key()) return *key;
    // A resize or a resume may have painted since the last wait.
    settle();
    switch (await(decoder_.held(wait) ? QUIET : NO_LIMIT, watched)) {
      case Woke::input: read_input(); break;
      case Woke::signal: handle_signals(); break;
      case Woke::time_limit: decoder_.quiet(wait); break;
      case Woke::writable: break;  // settled at the top
      case Woke::watched: return kit::WATCH_WAKE;
    }
  }
}

TerminalDisplay::Woke TerminalDisplay::await(std::chrono::microseconds timeout, std::span<const int> watched) const {
  // In the order they are served. Input, or a terminal that has gone (the
  // read finds out), comes before the terminal's taking more output.
  Awaited awaited[3 + MOST_WATCHED];
  std::size_t count = 0;
  const int wake = signal_pipe::wake_fd();
  if (wake >= 0) awaited[count++] = {wake, Ready::to_read};
  const std::size_t input = count;
  awaited[count++] = {tty_.fd(), Ready::to_read};
  // Only while output is held: else a terminal ready to take more would end
  // every wait at once.
  if (held_) awaited[count++] = {tty_.fd(), Ready::to_write};
  const std::size_t first_watched = count;
  for (std::size_t i = 0; i < watched.size() && i < MOST_WATCHED; ++i) awaited[count++] = {watched[i], Ready::to_read};
  for (;;) {
    if (signal_pipe::pending()) {
      signal_pipe::drain();
      return Woke::signal;
    }
    const Woken woken = wait_for({awaited, count}, timeout);
    if (woken.by == Woken::By::interrupted) continue;  // the flags say whether it was ours
    if (woken.by == Woken::By::time_limit) return Woke::time_limit;
    if (woken.by == Woken::By::failure) return Woke::input;  // let the read find out what is wrong
    if (woken.index < input) {
      // The handler sets its flag before it writes the byte, so the flags
      // say what the bytes meant. A byte left from a signal whose flag was
      // already taken (one that came while the last was handled) is stale:
      // were it left in the pipe, every poll would wake for it at once and
      // the terminal's input would never be read again.
      signal_pipe::drain();
      continue;
    }
    if (woken.index == input) return Woke::input;
    if (woken.index < first_watched) return Woke::writable;
    return Woke::watched;
  }
}

void TerminalDisplay::pause_step(int step, int step_ms) {
  settle();
  const Pacer::Time deadline = pacer_.deadline(step, std::chrono::milliseconds(step_ms), monotonic_now());
  if (!begun_) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(deadline);
    const timespec until{static_cast<time_t>(whole.count()), static_cast<long>((deadline - whole).count())};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    return;
  }
  // Keys typed meanwhile, and the terminal's answers, are taken in.
  for (;;) {
    const Pacer::Time left = deadline - monotonic_now();
    if (left.count() <= 0) return;
    settle();
    switch (await(std::chrono::ceil<std::chrono::microseconds>(left))) {
      case Woke::input: read_input(); break;
      case Woke::signal: handle_signals(); break;
      case Woke::time_limit: return;
      case Woke::writable: break;  // settled at the top
      case Woke::watched: break;   // nothing is watched here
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
  // The last picture, as the model holds it now, is painted only where it
  // stays on the terminal: the alternate screen takes it away when it is
  // left, and a cleared one is one clear string.
  const kit::Screen& last = kit::screen();
  const bool clear = caps_->rmcup.empty() && cleared(last);
  try {
    if (caps_->rmcup.empty() && !clear) show(last);
    leave(clear);
  } catch (const std::bad_alloc&) {
    // No memory for the strings that leave full-screen mode: what the
    // terminal takes of what was ready goes out, then those kept for a fatal
    // signal, made when there was.
    if (!rescue_strings_.empty()) write_out();
    out_.clear();
    sent_ = 0;
    rescue::give_back_now();
    tty_.restore_modes();
  }
  rescue::disarm();
  signal_pipe::unwatch();
  begun_ = false;
  last_.reset();
  have_target_ = false;
  held_ = false;
  owed_.reset();
}

kit::Display& terminal_display() {
  // Never destroyed: every end of the run gives the terminal back through
  // end() before the process exits, and freeing the presenter's tables then
  // would only cost time. In static storage, so that no allocation can fail.
  union Storage {
    TerminalDisplay display;
    Storage() : display() {}
    ~Storage() {}
  };
  static Storage storage;
  return storage.display;
}

}  // namespace term
