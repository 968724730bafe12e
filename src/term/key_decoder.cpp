#include "term/key_decoder.h"

#include <curses.h>

#include "kit/cp437.h"
#include "kit/keys.h"

namespace term {
namespace {

constexpr char32_t ESC = 0x1B;

// Keys of the PC keyboard that the program does not use but a user may press.
constexpr std::uint16_t PC_LEFT = 0x4B00;
constexpr std::uint16_t PC_CENTRE = 0x4C00;
constexpr std::uint16_t PC_RIGHT = 0x4D00;
constexpr std::uint16_t PC_INSERT = 0x5200;
constexpr std::uint16_t PC_DELETE = 0x5300;
constexpr std::uint16_t PC_ENTER = 0x1C0D;
constexpr std::uint16_t PC_CTRL_ENTER = 0x1C0A;
constexpr std::uint16_t PC_TAB = 0x0F09;
constexpr std::uint16_t PC_SHIFT_TAB = 0x0F00;
constexpr std::uint16_t PC_BACKSPACE = 0x0E08;
constexpr std::uint16_t PC_SPACE = 0x3920;

// F1-F10 are scan codes 0x3B-0x44, F11 and F12 came later at 0x85 and 0x86.
std::uint16_t function_key(int n) {
  if (n >= 1 && n <= 10) return static_cast<std::uint16_t>((0x3A + n) << 8);
  if (n == 11) return 0x8500;
  if (n == 12) return 0x8600;
  return OTHER_KEY;
}

bool is_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::uint16_t with_scan(std::uint8_t scan, char32_t c) {
  return static_cast<std::uint16_t>(scan << 8 | (c & 0xFF));
}

// A character that stands for itself (not part of an escape sequence).
std::uint16_t plain_key(char32_t c) {
  switch (c) {
    case '\r': return PC_ENTER;
    case '\n': return PC_CTRL_ENTER;
    case '\t': return PC_TAB;
    case 0x08:
    case 0x7F: return PC_BACKSPACE;
    case ' ': return PC_SPACE;
    default: break;
  }
  if (c >= 0x01 && c <= 0x1A) {  // Ctrl with a letter
    return with_scan(kit::letter_scan_code(static_cast<char>('a' + c - 1)), c);
  }
  if (is_letter(c)) return with_scan(kit::letter_scan_code(static_cast<char>(c)), c);
  if (c >= '1' && c <= '9') return with_scan(static_cast<std::uint8_t>(c - '1' + 2), c);
  if (c == '0') return with_scan(0x0B, c);
  if (c > 0x20 && c < 0x7F) return static_cast<std::uint16_t>(c);
  // A letter with the eighth bit set is what a Meta key that sets it sends.
  if (c >= 0x80 && c <= 0xFF && is_letter(c & 0x7F)) {
    return kit::alt_key(static_cast<char>(c & 0x7F));
  }
  const int cp437 = kit::unicode_to_cp437(c);
  if (cp437 >= 0x80) return static_cast<std::uint16_t>(cp437);
  return OTHER_KEY;
}

std::uint16_t csi_tilde_key(const std::string& params) {
  if (params == "1" || params == "7") return kit::PC_HOME;
  if (params == "4" || params == "8") return kit::PC_END;
  if (params == "5") return kit::PC_PGUP;
  if (params == "6") return kit::PC_PGDN;
  if (params == "2") return PC_INSERT;
  if (params == "3") return PC_DELETE;
  // F1-F12 as xterm and the VT220 number them: 11-15, 17-21, 23, 24.
  static constexpr const char* FUNCTION_KEYS[12] = {"11", "12", "13", "14", "15", "17",
                                                    "18", "19", "20", "21", "23", "24"};
  for (int n = 0; n < 12; ++n) {
    if (params == FUNCTION_KEYS[n]) return function_key(n + 1);
  }
  return OTHER_KEY;
}

// The final letters that CSI and SS3 share: the cursor block.
std::uint16_t cursor_block_key(char32_t final_byte) {
  switch (final_byte) {
    case 'A': return kit::PC_UP;
    case 'B': return kit::PC_DOWN;
    case 'C': return PC_RIGHT;
    case 'D': return PC_LEFT;
    case 'E': return PC_CENTRE;
    case 'H': return kit::PC_HOME;
    case 'F': return kit::PC_END;
    default: return OTHER_KEY;
  }
}

constexpr std::size_t MAX_PARAMS = 16;

}  // namespace

std::optional<std::uint16_t> KeyDecoder::feed_key(int curses_key) {
  if (curses_key == KEY_RESIZE) return std::nullopt;  // not a key; the terminal redraws
  state_ = State::ground;                            // a pending Esc is dropped
  switch (curses_key) {
    case KEY_UP: return kit::PC_UP;
    case KEY_DOWN: return kit::PC_DOWN;
    case KEY_PPAGE:
    case KEY_A3: return kit::PC_PGUP;
    case KEY_NPAGE:
    case KEY_C3: return kit::PC_PGDN;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return kit::PC_HOME;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
    case KEY_LL: return kit::PC_END;
    case KEY_LEFT: return PC_LEFT;
    case KEY_RIGHT: return PC_RIGHT;
    case KEY_B2: return PC_CENTRE;
    case KEY_IC: return PC_INSERT;
    case KEY_DC: return PC_DELETE;
    case KEY_BACKSPACE: return PC_BACKSPACE;
    case KEY_ENTER: return PC_ENTER;
    case KEY_BTAB: return PC_SHIFT_TAB;
    default: break;
  }
  if (curses_key >= KEY_F(1) && curses_key <= KEY_F(12)) {
    return function_key(curses_key - KEY_F0);
  }
  return OTHER_KEY;
}

std::optional<std::uint16_t> KeyDecoder::feed_char(char32_t ch) {
  switch (state_) {
    case State::ground:
      if (ch == ESC) {
        state_ = State::escape;
        return std::nullopt;
      }
      return plain_key(ch);
    case State::escape:
      if (ch == ESC) return std::nullopt;  // the earlier Esc is dropped
      params_.clear();
      if (ch == '[') {
        state_ = State::csi;
        return std::nullopt;
      }
      if (ch == 'O') {
        state_ = State::ss3;
        return std::nullopt;
      }
      state_ = State::ground;
      if (is_letter(ch)) return kit::alt_key(static_cast<char>(ch));
      return plain_key(ch);  // Esc then any other key: that key
    case State::csi:
    case State::ss3:
    case State::linux_function_key:
      return feed_sequence_byte(ch);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> KeyDecoder::feed_quiet() {
  if (state_ != State::escape) return std::nullopt;
  state_ = State::ground;
  return kit::PC_ESC;
}

std::optional<std::uint16_t> KeyDecoder::feed_sequence_byte(char32_t ch) {
  if (state_ == State::linux_function_key) {  // ESC [ [ A .. E: the console's F1-F5
    state_ = State::ground;
    if (ch >= 'A' && ch <= 'E') return function_key(static_cast<int>(ch - 'A') + 1);
    return OTHER_KEY;
  }
  if (state_ == State::csi && ch == '[' && params_.empty()) {
    state_ = State::linux_function_key;
    return std::nullopt;
  }
  if (ch >= 0x20 && ch <= 0x3F) {  // parameter and intermediate bytes
    if (params_.size() < MAX_PARAMS) params_.push_back(static_cast<char>(ch));
    else params_ = "?";  // too long for any key we know
    return std::nullopt;
  }
  if (ch >= 0x40 && ch <= 0x7E) {
    const std::uint16_t key = finish_sequence(ch);
    state_ = State::ground;
    return key;
  }
  // Anything else breaks the sequence off; what came so far is dropped and
  // this character is read afresh.
  state_ = State::ground;
  return feed_char(ch);
}

std::uint16_t KeyDecoder::finish_sequence(char32_t final_byte) const {
  if (state_ == State::csi && final_byte == '~') return csi_tilde_key(params_);
  if (!params_.empty()) return OTHER_KEY;  // a modified key: Ctrl-Up is not Up
  if (state_ == State::ss3 && final_byte >= 'P' && final_byte <= 'S') {
    return function_key(static_cast<int>(final_byte - 'P') + 1);
  }
  if (state_ == State::ss3 && final_byte == 'M') return PC_ENTER;  // keypad Enter
  return cursor_block_key(final_byte);
}

std::span<const KeySequence> extra_key_sequences() {
  static const KeySequence sequences[] = {
      {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
      {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},  {"\033OF", KEY_END},
      {"\033[A", KEY_UP},    {"\033OA", KEY_UP},    {"\033[B", KEY_DOWN}, {"\033OB", KEY_DOWN},
      {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
  };
  return sequences;
}

}  // namespace term
