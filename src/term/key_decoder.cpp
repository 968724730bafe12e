#include "key_decoder.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include <cstring>
#include <utility>

#include "cp437.h"
#include "queries.h"
#include "tarnwick/kit/keys.h"

namespace term {
namespace {

constexpr std::uint8_t ESC = 0x1B;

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

constexpr std::size_t MAX_SEQUENCE = 32;  // longer than any key's sequence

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
  const int cp437 = unicode_to_cp437(c);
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
std::uint16_t cursor_block_key(char final_byte) {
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

// A whole CSI or SS3 sequence as common terminals send it.
std::uint16_t common_sequence_key(const std::string& seq) {
  const bool csi = seq[1] == '[';
  const char final_byte = seq.back();
  if (csi && seq.size() == 4 && seq[2] == '[') {  // ESC [ [ A .. E: the Linux console's F1-F5
    return final_byte >= 'A' && final_byte <= 'E' ? function_key(final_byte - 'A' + 1) : OTHER_KEY;
  }
  const std::string params = seq.substr(2, seq.size() - 3);
  if (csi && final_byte == '~') return csi_tilde_key(params);
  if (!params.empty()) return OTHER_KEY;  // a modified key: Ctrl-Up is not Up
  if (!csi && final_byte >= 'P' && final_byte <= 'S') return function_key(final_byte - 'P' + 1);
  if (!csi && final_byte == 'M') return PC_ENTER;  // keypad Enter
  if (csi && final_byte == 'Z') return PC_SHIFT_TAB;
  return cursor_block_key(final_byte);
}

// Where an escape sequence stands after its latest byte.
enum class Shape { open, complete, broken };

Shape shape_of(const std::string& seq) {
  if (seq.size() < 2) return Shape::open;
  const auto last = static_cast<unsigned char>(seq.back());
  if (seq[1] == '[') {
    if (seq.size() == 2) return Shape::open;
    if (seq.size() == 3 && last == '[') return Shape::open;          // ESC [ [
    if (seq.size() == 4 && seq[2] == '[') return last >= 0x40 && last <= 0x7E ? Shape::complete : Shape::broken;
    if (last >= 0x20 && last <= 0x3F) return Shape::open;
    return last >= 0x40 && last <= 0x7E ? Shape::complete : Shape::broken;
  }
  if (seq[1] == 'O') {
    if (seq.size() == 2) return Shape::open;
    return last >= 0x40 && last <= 0x7E ? Shape::complete : Shape::broken;
  }
  return Shape::complete;  // Esc and one character
}

}  // namespace

std::vector<KeyString> keys_of_entry(std::span<const KeyCapability> entry) {
  static const struct {
    std::string_view name;
    std::uint16_t key;
  } NAMES[] = {
      {"kcuu1", kit::PC_UP},   {"kcud1", kit::PC_DOWN},  {"kcub1", PC_LEFT},      {"kcuf1", PC_RIGHT},
      {"kpp", kit::PC_PGUP},   {"knp", kit::PC_PGDN},    {"khome", kit::PC_HOME}, {"kend", kit::PC_END},
      {"ka1", kit::PC_HOME},   {"ka3", kit::PC_PGUP},    {"kb2", PC_CENTRE},      {"kc1", kit::PC_END},
      {"kc3", kit::PC_PGDN},   {"kfnd", kit::PC_HOME},   {"kslt", kit::PC_END},   {"kll", kit::PC_END},
      {"kich1", PC_INSERT},    {"kdch1", PC_DELETE},     {"kbs", PC_BACKSPACE},   {"kent", PC_ENTER},
      {"kcbt", PC_SHIFT_TAB},  {"kf1", function_key(1)}, {"kf2", function_key(2)}, {"kf3", function_key(3)},
      {"kf4", function_key(4)}, {"kf5", function_key(5)}, {"kf6", function_key(6)}, {"kf7", function_key(7)},
      {"kf8", function_key(8)}, {"kf9", function_key(9)}, {"kf10", function_key(10)},
      {"kf11", function_key(11)}, {"kf12", function_key(12)},
  };
  std::vector<KeyString> keys;
  for (const KeyCapability& cap : entry) {
    // A string of one control character, or an escape sequence; a lone Esc
    // would take the Esc key away.
    const bool control = cap.bytes.size() == 1 && static_cast<unsigned char>(cap.bytes[0]) < 0x20 &&
                         cap.bytes[0] != static_cast<char>(ESC);
    const bool sequence = cap.bytes.size() >= 2 && cap.bytes[0] == static_cast<char>(ESC);
    if (!control && !sequence) continue;
    // Each name is in the table once: the search ends where it is found.
    const auto named =
        std::find_if(std::begin(NAMES), std::end(NAMES), [&](const auto& n) { return n.name == cap.name; });
    if (named != std::end(NAMES)) keys.push_back({cap.bytes, named->key});
  }
  return keys;
}

KeyDecoder::KeyDecoder(InputEncoding encoding, std::vector<KeyString> entry_keys, TerminalQueries* queries)
    : encoding_(encoding), entry_keys_(std::move(entry_keys)), queries_(queries) {}

const KeyString* KeyDecoder::entry_key(const std::string& bytes) const {
  for (const KeyString& k : entry_keys_) {
    if (k.bytes == bytes) return &k;
  }
  return nullptr;
}

std::optional<std::uint16_t> KeyDecoder::next_key() {
  if (keys_.empty()) return std::nullopt;
  const std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::feed(std::uint8_t byte) {
  if (!sequence_.empty()) sequence_byte(byte);
  else if (utf8_needed_ > 0) utf8_byte(byte);
  else ground(byte);
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == ESC) {
    sequence_.assign(1, static_cast<char>(ESC));
    return;
  }
  if (byte < 0x80) {
    if (const KeyString* k = entry_key(std::string(1, static_cast<char>(byte)))) emit(k->key);
    else character(byte);
    return;
  }
  if (encoding_ == InputEncoding::eight_bit) {
    character(byte);  // read as Latin-1: a letter with the eighth bit is Meta with it
    return;
  }
  // The lead byte of a UTF-8 character; any other is no UTF-8 and is dropped.
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_needed_ = 1;
    utf8_value_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_needed_ = 2;
    utf8_value_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_needed_ = 3;
    utf8_value_ = byte & 0x07;
  }
  utf8_length_ = utf8_needed_ + 1;
}

void KeyDecoder::utf8_byte(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // The character broke off: what came of it is dropped, this byte read afresh.
    utf8_needed_ = 0;
    ground(byte);
    return;
  }
  utf8_value_ = utf8_value_ << 6 | (byte & 0x3F);
  if (--utf8_needed_ > 0) return;
  const char32_t c = utf8_value_;
  const bool overlong = (utf8_length_ == 3 && c < 0x800) || (utf8_length_ == 4 && c < 0x10000);
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (!overlong && !surrogate && c <= 0x10FFFF) character(c);
}

void KeyDecoder::sequence_byte(std::uint8_t byte) {
  if (byte == ESC) {
    // A new Esc: the one before it is dropped, whatever followed it.
    sequence_.assign(1, static_cast<char>(ESC));
    return;
  }
  if (sequence_.size() == 1 && byte != '[' && byte != 'O') {
    // Esc and then one key.
    sequence_ += static_cast<char>(byte);
    if (const KeyString* k = entry_key(sequence_)) {
      sequence_.clear();
      emit(k->key);
    } else if (is_letter(byte)) {
      sequence_.clear();
      emit(kit::alt_key(static_cast<char>(byte)));
    } else {
      // Esc then any other key: that key acts as itself.
      sequence_.clear();
      feed(byte);
    }
    return;
  }
  if (byte < 0x20 || byte >= 0x7F) {
    // A sequence broken off: what came of it is dropped, this byte read afresh.
    sequence_.clear();
    feed(byte);
    return;
  }
  // Past any key's length only the final byte is kept, to end it whole.
  const bool parameter = byte >= 0x20 && byte <= 0x3F;
  if (sequence_.size() >= MAX_SEQUENCE && parameter) return;
  if (sequence_.size() >= MAX_SEQUENCE) {
    sequence_.clear();
    emit(OTHER_KEY);
    return;
  }
  sequence_ += static_cast<char>(byte);
  switch (shape_of(sequence_)) {
    case Shape::open: return;
    case Shape::complete: finish_sequence(); return;
    case Shape::broken: sequence_.clear(); return;
  }
}

void KeyDecoder::finish_sequence() {
  const std::string seq = std::exchange(sequence_, {});
  if (queries_ != nullptr && queries_->take(seq)) return;
  if (const KeyString* k = entry_key(seq)) emit(k->key);
  else emit(common_sequence_key(seq));
}

void KeyDecoder::character(char32_t c) { emit(plain_key(c)); }

bool KeyDecoder::held(kit::KeyWait wait) const {
  if (utf8_needed_ > 0) return true;
  if (sequence_.empty()) return false;
  return sequence_.size() > 1 || wait == kit::KeyWait::any;
}

void KeyDecoder::quiet(kit::KeyWait wait) {
  utf8_needed_ = 0;  // a character that stays incomplete is dropped
  if (sequence_.empty()) return;
  if (sequence_.size() == 1) {
    // A lone Esc: a key of its own where any key will do, else held for
    // the key after it, however long.
    if (wait == kit::KeyWait::any) {
      sequence_.clear();
      emit(kit::PC_ESC);
    }
    return;
  }
  const std::string seq = std::exchange(sequence_, {});
  if (const KeyString* k = entry_key(seq)) {
    emit(k->key);
  } else if (seq.size() == 2) {
    // Esc and '[' or 'O' typed by hand.
    const auto second = static_cast<unsigned char>(seq[1]);
    emit(is_letter(second) ? kit::alt_key(static_cast<char>(second)) : plain_key(second));
  }
  // A longer sequence that stayed incomplete is dropped.
}

}  // namespace term
