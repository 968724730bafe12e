#include "term/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <thread>
#include <type_traits>

#include "kit/cp437.h"
#include "term/colours.h"

// term.h calls the terminal description `struct term`, the name of this
// namespace; inside this file it goes by another name.
#define term curses_terminal_description
#include <term.h>
#undef term

static_assert(std::is_same_v<attr_t, unsigned>, "cell_attributes() returns attr_t as unsigned");

namespace term {
namespace {

// What a fatal signal needs to give the terminal back, kept where an
// async-signal handler can reach it without calling anything unsafe.
struct Rescue {
  int fd = -1;
  termios saved{};
  bool have_saved = false;
  char restore[512] = {};
  volatile std::sig_atomic_t restore_len = 0;
};
Rescue rescue;

// The signals that end the run, then those of a crash (a failed assertion,
// a bad access), which give the terminal back too before the core dump.
constexpr int FATAL_SIGNALS[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                 SIGABRT, SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
constexpr std::size_t FIRST_CRASH_SIGNAL = 4;
struct sigaction previous_actions[std::size(FATAL_SIGNALS)];
bool handlers_installed = false;

void restore_terminal_now() {
  if (rescue.fd < 0) return;
  std::size_t done = 0;
  const auto len = static_cast<std::size_t>(rescue.restore_len);
  while (done < len) {
    const ssize_t n = write(rescue.fd, rescue.restore + done, len - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  if (rescue.have_saved) tcsetattr(rescue.fd, TCSANOW, &rescue.saved);
}

// Gives the terminal back, then lets the signal's default action end the
// process, so the parent sees it killed by that signal.
extern "C" void on_fatal_signal(int sig) {
  const int saved_errno = errno;
  restore_terminal_now();
  signal(sig, SIG_DFL);
  raise(sig);  // blocked while this handler runs; delivered on return
  errno = saved_errno;
}

void install_fatal_handlers() {
  if (handlers_installed) return;
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : FATAL_SIGNALS) sigaddset(&action.sa_mask, sig);
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(FATAL_SIGNALS); ++i) {
    sigaction(FATAL_SIGNALS[i], nullptr, &previous_actions[i]);
    // A signal the user chose to ignore (nohup) stays ignored, and a crash
    // that someone else already handles (a sanitizer) stays theirs.
    if (previous_actions[i].sa_handler == SIG_IGN) continue;
    if (i >= FIRST_CRASH_SIGNAL && previous_actions[i].sa_handler != SIG_DFL) continue;
    sigaction(FATAL_SIGNALS[i], &action, nullptr);
  }
  handlers_installed = true;
}

void remove_fatal_handlers() {
  if (!handlers_installed) return;
  for (std::size_t i = 0; i < std::size(FATAL_SIGNALS); ++i) {
    sigaction(FATAL_SIGNALS[i], &previous_actions[i], nullptr);
  }
  handlers_installed = false;
}

// Appends a terminfo string without its "$<n>" padding, which only a
// terminfo interpreter knows how to turn into a delay.
void append_capability(const char* name) {
  const char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  auto len = static_cast<std::size_t>(rescue.restore_len);
  for (const char* p = cap; *p != '\0' && len < sizeof rescue.restore; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    rescue.restore[len++] = *p;
  }
  rescue.restore_len = static_cast<std::sig_atomic_t>(len);
}

void prepare_restore_strings() {
  rescue.restore_len = 0;
  // The cursor is shown again after the alternate screen is left: leaving it
  // restores a saved cursor, which on some terminals includes its being hidden.
  for (const char* cap : {"op", "sgr0", "rmkx", "rmcup", "cnorm"}) append_capability(cap);
}

bool codeset_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Plain ASCII for the CP437 glyphs outside 0x20-0x7E, for a terminal that
// cannot show them: the nearest letter or a shape that resembles the glyph.
char ascii_approximation(std::uint8_t byte) {
  static constexpr char LOW[] = " oov***.#o#mfdd*><|!PS_|^v><L-^v";
  static constexpr char HIGH[] =
      "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--%%!<>" "###|++++++|+++++"
      "++++-++++++++=++" "+++++++++++#_[]~" "aBGpSsutFTOd8fen" "=+><()/~o..vn2# ";
  static_assert(sizeof LOW == 33 && sizeof HIGH == 129);
  if (byte < 0x20) return LOW[byte];
  if (byte == 0x7F) return '^';
  if (byte < 0x7F) return static_cast<char>(byte);
  return HIGH[byte - 0x80];
}

// A CP437 byte on a terminal without UTF-8: lines and blocks from the
// terminal's line-drawing set (single and double lines look alike), the rest ASCII.
chtype narrow_glyph(std::uint8_t byte) {
  switch (byte) {
    case 0xB3: case 0xBA: return ACS_VLINE;
    case 0xC4: case 0xCD: return ACS_HLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return ACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return ACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return ACS_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return ACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return ACS_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
    case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
    case 0xDB: return ACS_BLOCK;
    case 0x18: return ACS_UARROW;
    case 0x19: return ACS_DARROW;
    case 0x1A: return ACS_RARROW;
    case 0x1B: return ACS_LARROW;
    default: return static_cast<chtype>(static_cast<unsigned char>(ascii_approximation(byte)));
  }
}

// The glyph of each CP437 byte for a UTF-8 terminal. A glyph the locale
// does not count as one printable column falls back to ASCII, so a cell
// always takes exactly one column and nothing reaches the terminal as control.
std::array<wchar_t, 256> wide_glyphs() {
  std::array<wchar_t, 256> glyphs{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const auto wc = static_cast<wchar_t>(kit::cp437_to_unicode(byte));
    const bool printable = wc >= 0x20 && !(wc >= 0x7F && wc < 0xA0) && wcwidth(wc) == 1;
    glyphs[byte] = printable ? wc : static_cast<wchar_t>(ascii_approximation(byte));
  }
  return glyphs;
}

int columns_of(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return tigetnum("cols");  // the size is unknown: what the description says
}

// Where the 80 x 25 model starts on a terminal of `size` rows or columns:
// centred in a larger one, at 0 in an equal or smaller one.
int origin(int size, int model_size) { return std::max(0, (size - model_size) / 2); }

constexpr int ESCAPE_DELAY_MS = 25;
// In a wait that any key ends (the help), an Esc that nothing follows for
// this long, counted from the Esc, is a key of its own. A terminal writes
// the sequence of a key at once, so its bytes come in one burst, far inside
// the escape delay that curses waits first; the rest of the time is for a
// link that splits one write (ssh over a slow or busy line). 100 ms is as
// long as the Esc may take and still feel immediate, like a keystroke.
constexpr int LONE_ESCAPE_QUIET_MS = 100;
static_assert(LONE_ESCAPE_QUIET_MS > ESCAPE_DELAY_MS);
// Where a hidden cursor is left after each picture: a blank of the frame,
// two rows above the log window. Left where the drawing ended, it could
// stand at an edge of the log window's rows when curses next scrolls them,
// and curses then saves and restores the cursor around setting the scroll
// region. Some terminals (libvterm's among them) keep one saved cursor,
// which the alternate screen uses too: leaving full-screen mode (curses
// does so itself on Ctrl-Z) would bring back that cursor, hidden and inside
// the log window, instead of the user's.
constexpr int PARKED_ROW = 1;
constexpr int PARKED_COL = 1;
constexpr int GREY_ON_BLACK_INDEX = 7 * 8 + 0;
constexpr int READ_FAILURES_BEFORE_HANGUP = 3;

}  // namespace

TerminalDisplay::~TerminalDisplay() {
  end();
  if (tty_fd_ >= 0) close(tty_fd_);
}

bool TerminalDisplay::open_tty() {
  if (tty_fd_ >= 0) return true;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!isatty(fd)) {
    close(fd);
    return false;
  }
  tty_fd_ = fd;
  return true;
}

kit::Probe TerminalDisplay::probe() {
  if (!open_tty()) return kit::Probe::no_terminal;
  int error = 0;  // with somewhere to put the error, setupterm prints nothing
  if (setupterm(nullptr, tty_fd_, &error) != OK) return kit::Probe::unknown_type;
  const int cols = columns_of(tty_fd_);
  del_curterm(cur_term);  // begin() sets the terminal up afresh through newterm()
  if (cols > 0 && cols < kit::SCREEN_COLS) return kit::Probe::narrow;
  return kit::Probe::ready;
}

void TerminalDisplay::begin() {
  if (curses_ != nullptr || !open_tty()) return;

  std::setlocale(LC_ALL, "");
  utf8_ = codeset_is_utf8();
  if (utf8_) glyphs_ = wide_glyphs();

  rescue.fd = tty_fd_;
  rescue.have_saved = tcgetattr(tty_fd_, &rescue.saved) == 0;
  rescue.restore_len = 0;
  // Before newterm(), so that curses leaves these signals to us.
  install_fatal_handlers();

  // Separate descriptors for the two streams, so closing them leaves tty_fd_ open.
  const int out_fd = fcntl(tty_fd_, F_DUPFD_CLOEXEC, 0);
  const int in_fd = fcntl(tty_fd_, F_DUPFD_CLOEXEC, 0);
  out_ = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
  in_ = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  if (out_ != nullptr && in_ != nullptr) {
    // The window size comes from the terminal, never from stale LINES/COLUMNS.
    use_env(FALSE);
    use_tioctl(TRUE);
    curses_ = newterm(nullptr, out_, in_);
  }
  if (curses_ == nullptr) {
    if (out_ != nullptr) std::fclose(out_);
    else if (out_fd >= 0) close(out_fd);
    if (in_ != nullptr) std::fclose(in_);
    else if (in_fd >= 0) close(in_fd);
    out_ = in_ = nullptr;
    remove_fatal_handlers();
    return;
  }
  prepare_restore_strings();

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(ESCAPE_DELAY_MS);
  // Lets curses move rows with the terminal's scroll region or line
  // insert/delete, so a one-row scroll of the view costs a few bytes.
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  for (const KeySequence& seq : extra_key_sequences()) {
    if (key_defined(seq.bytes) == 0) define_key(seq.bytes, seq.curses_key);
  }
  start_colours();

  cursor_visibility_ = -1;
  clear_first_ = true;
  show(kit::screen());
}

void TerminalDisplay::start_colours() {
  colour_mode_ = ColourMode::none;
  pair_zero_is_grey_ = false;
  if (!has_colors() || start_color() != OK || COLORS < 8) return;

  colour_mode_ = COLORS >= 16 && COLOR_PAIRS >= 16 * 8 ? ColourMode::sixteen
                                                        : ColourMode::base_and_bold;
  const int foregrounds = colour_mode_ == ColourMode::sixteen ? 16 : 8;
  const int needed = foregrounds * 8;
  if (COLOR_PAIRS < needed) {
    colour_mode_ = ColourMode::none;
    return;
  }
  // Pair 0 cannot be redefined; with exactly enough pairs, grey on black
  // (the blank screen) is made pair 0's colours.
  pair_zero_is_grey_ = COLOR_PAIRS == needed;
  // Pair 0 is otherwise unused: as the terminal's own colours, the reset that
  // ends every update needs no colour of its own after it.
  if (pair_zero_is_grey_) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  else use_default_colors();
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const short pair = pair_of(fg, bg);
      if (pair != 0) init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    }
  }
  // What erasing leaves, outside the model's area: a blank PC cell.
  wbkgdset(stdscr, ' ' | COLOR_PAIR(pair_of(COLOR_WHITE, COLOR_BLACK)));
}

short TerminalDisplay::pair_of(int foreground, int background) const {
  const int foregrounds = colour_mode_ == ColourMode::sixteen ? 16 : 8;
  const int index = foreground * 8 + background;
  if (!pair_zero_is_grey_) return static_cast<short>(index + 1);
  const int total = foregrounds * 8;
  return static_cast<short>((index - GREY_ON_BLACK_INDEX + total) % total);
}

unsigned TerminalDisplay::cell_attributes(std::uint8_t attr, short& pair) const {
  const AnsiColours colours = ansi_colours(attr);
  attr_t attributes = colours.blink ? A_BLINK : A_NORMAL;
  pair = 0;
  switch (colour_mode_) {
    case ColourMode::none:
      if (colours.background != 0) attributes |= A_REVERSE;
      break;
    case ColourMode::base_and_bold:
      if (colours.foreground >= 8) attributes |= A_BOLD;
      pair = pair_of(colours.foreground & 7, colours.background);
      break;
    case ColourMode::sixteen:
      pair = pair_of(colours.foreground, colours.background);
      break;
  }
  return attributes;
}

void TerminalDisplay::draw_row_wide(const kit::Screen& s, int row, int first_col, int count) {
  cchar_t cells[kit::SCREEN_COLS];
  for (int i = 0; i < count; ++i) {
    const kit::Cell& cell = s.at(row, first_col + i);
    short pair = 0;
    const attr_t attributes = cell_attributes(cell.attr, pair);
    const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
    setcchar(&cells[i], text, attributes, pair, nullptr);
  }
  mvwadd_wchnstr(stdscr, origin(LINES, kit::SCREEN_ROWS) + row,
                 origin(COLS, kit::SCREEN_COLS) + first_col, cells, count);
}

void TerminalDisplay::draw_row_narrow(const kit::Screen& s, int row, int first_col, int count) {
  chtype cells[kit::SCREEN_COLS];
  for (int i = 0; i < count; ++i) {
    const kit::Cell& cell = s.at(row, first_col + i);
    short pair = 0;
    const attr_t attributes = cell_attributes(cell.attr, pair);
    cells[i] = narrow_glyph(cell.ch) | attributes | static_cast<chtype>(COLOR_PAIR(pair));
  }
  mvwaddchnstr(stdscr, origin(LINES, kit::SCREEN_ROWS) + row,
               origin(COLS, kit::SCREEN_COLS) + first_col, cells, count);
}

void TerminalDisplay::show(const kit::Screen& s) {
  if (curses_ == nullptr) return;

  // Only the cells that differ from the last picture are handed to curses
  // (on each row, the span from the first to the last that changed); after a
  // clear (the start, a resize, a resume) every cell is.
  const bool every_row = clear_first_ || !have_last_shown_;
  if (clear_first_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    clear_first_ = false;
  }
  const int rows = std::min(kit::SCREEN_ROWS, LINES);
  const int cols = std::min(kit::SCREEN_COLS, COLS);
  for (int row = 0; row < rows; ++row) {
    int first = 0, last = cols - 1;
    if (!every_row && !changed_span(s, last_shown_, row, first, last)) continue;
    last = std::min(last, cols - 1);
    if (first > last) continue;
    if (utf8_) draw_row_wide(s, row, first, last - first + 1);
    else draw_row_narrow(s, row, first, last - first + 1);
  }
  if (&s != &last_shown_) last_shown_ = s;
  have_last_shown_ = true;
  place_cursor(s);
  wnoutrefresh(stdscr);
  doupdate();
}

bool TerminalDisplay::changed_span(const kit::Screen& now, const kit::Screen& before, int row,
                                   int& first, int& last) {
  first = 0;
  while (first < kit::SCREEN_COLS && now.at(row, first) == before.at(row, first)) ++first;
  if (first == kit::SCREEN_COLS) return false;
  last = kit::SCREEN_COLS - 1;
  while (now.at(row, last) == before.at(row, last)) --last;
  return true;
}

void TerminalDisplay::place_cursor(const kit::Screen& s) {
  const bool hidden = s.cursor_shape == kit::CursorShape::hidden;
  const int row = hidden ? PARKED_ROW : std::clamp(s.cursor_row, 0, kit::SCREEN_ROWS - 1);
  const int col = hidden ? PARKED_COL : std::clamp(s.cursor_col, 0, kit::SCREEN_COLS - 1);
  wmove(stdscr, std::min(origin(LINES, kit::SCREEN_ROWS) + row, LINES - 1),
        std::min(origin(COLS, kit::SCREEN_COLS) + col, COLS - 1));
  leaveok(stdscr, FALSE);
  const int visibility = hidden ? 0 : 1;
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
}

void TerminalDisplay::redraw_after_resize() {
  // The size is read from the terminal itself: curses, told to ignore the
  // environment, does not always take the new one on its own. What was on
  // the terminal may be anywhere now, so it is cleared and the whole model
  // drawn again.
  winsize size{};
  if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS))
    resizeterm(size.ws_row, size.ws_col);
  clear_first_ = true;
  if (have_last_shown_) show(last_shown_);
}

std::uint16_t TerminalDisplay::next_key(kit::KeyWait wait) {
  if (curses_ == nullptr) begin();
  if (curses_ == nullptr) hang_up();  // no terminal to read keys from

  int failures = 0;
  for (;;) {
    // curses has already waited its escape delay when it hands over an Esc.
    const bool quiet_wait = wait == kit::KeyWait::any && decoder_.holds_lone_escape();
    wtimeout(stdscr, quiet_wait ? LONE_ESCAPE_QUIET_MS - ESCAPE_DELAY_MS : -1);
    wint_t value = 0;
    errno = 0;
    const int kind = wget_wch(stdscr, &value);
    if (kind == ERR) {
      if (errno == EINTR) continue;
      // Nothing came after the Esc. (A terminal that has gone away shows at
      // the next wait, which blocks.)
      if (quiet_wait) return *decoder_.feed_quiet();
      // End of input or an I/O error: the terminal has gone away.
      if (++failures >= READ_FAILURES_BEFORE_HANGUP) hang_up();
      continue;
    }
    failures = 0;
    std::optional<std::uint16_t> key;
    if (kind == KEY_CODE_YES) {
      if (value == KEY_RESIZE) {
        redraw_after_resize();
        continue;
      }
      key = decoder_.feed_key(static_cast<int>(value));
    } else {
      key = decoder_.feed_char(static_cast<char32_t>(value));
    }
    if (key) return *key;
  }
}

void TerminalDisplay::hang_up() {
  restore_terminal_now();
  remove_fatal_handlers();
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

void TerminalDisplay::pause_ms(int ms) {
  if (curses_ != nullptr) doupdate();
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TerminalDisplay::beep() {
  if (curses_ != nullptr) ::beep();
}

// Leaving the alternate screen restores the cursor saved on entering it, and
// some terminals save its visibility with it: show it once more afterwards.
void TerminalDisplay::show_cursor_after_leaving() {
  const char* cnorm = tigetstr("cnorm");
  if (cnorm == nullptr || cnorm == reinterpret_cast<const char*>(-1)) return;
  std::fputs(cnorm, out_);
  std::fflush(out_);
}

void TerminalDisplay::end() {
  if (curses_ == nullptr) return;
  curs_set(1);
  endwin();
  show_cursor_after_leaving();
  if (rescue.have_saved) tcsetattr(tty_fd_, TCSANOW, &rescue.saved);
  delscreen(curses_);
  curses_ = nullptr;
  std::fclose(out_);
  std::fclose(in_);
  out_ = in_ = nullptr;
  rescue.restore_len = 0;
  remove_fatal_handlers();
  have_last_shown_ = false;
}

}  // namespace term
