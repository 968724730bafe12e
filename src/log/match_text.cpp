#include "tarnwick/log/match_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "tarnwick/log/load_log.h"

namespace {

// CP437 bytes with the ASCII letters in lower case.
constexpr std::array<unsigned char, 256> FOLD = [] {
  std::array<unsigned char, 256> fold{};
  for (int byte = 0; byte < 256; ++byte)
    fold[byte] = static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
  return fold;
}();

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The CP437 byte of the one locale character in `bytes`, or -1 when CP437
// lacks it.
int cp437_of(iconv_t to_cp437, const char* bytes, std::size_t length) {
  char out[8];
  char* in_ptr = const_cast<char*>(bytes);
  char* out_ptr = out;
  std::size_t in_left = length, out_left = sizeof out;
  iconv(to_cp437, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to_cp437, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return -1;
  if (iconv(to_cp437, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return -1;
  return out_ptr - out == 1 ? static_cast<unsigned char>(out[0]) : -1;
}

// Whether `at` holds the folded text, in either case.
bool holds_at(const char* at, const std::string& folded) {
  for (std::size_t i = 0; i < folded.size(); ++i)
    if (FOLD[static_cast<unsigned char>(at[i])] != static_cast<unsigned char>(folded[i])) return false;
  return true;
}

}  // namespace

MatchText match_text_of(const char* text, const char* locale) {
  MatchText match;
  const locale_t chars = newlocale(LC_CTYPE_MASK, locale, static_cast<locale_t>(0));
  const locale_t before = chars ? uselocale(chars) : static_cast<locale_t>(0);
  const char* codeset = chars ? nl_langinfo_l(CODESET, chars) : "ANSI_X3.4-1968";
  const iconv_t to_cp437 = iconv_open("IBM437", codeset);
  // Without the system's conversion only ASCII can be matched.
  const bool converts = to_cp437 != reinterpret_cast<iconv_t>(-1);
  bool possible = true;

  std::mbstate_t state{};
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < length;) {
    std::size_t size = std::mbrlen(text + i, length - i, &state);
    int byte = -1;
    if (size == static_cast<std::size_t>(-1) || size == static_cast<std::size_t>(-2) || size == 0) {
      size = 1;  // a byte that is no character: it matches nothing, and one '?' shows it
      state = {};
    } else if (size == 1 && static_cast<unsigned char>(text[i]) < 0x80) {
      byte = static_cast<unsigned char>(text[i]);  // ASCII, in every locale and in CP437 alike
    } else if (converts) {
      byte = cp437_of(to_cp437, text + i, size);
    }
    if (byte < 0) possible = false;
    match.folded += static_cast<char>(FOLD[static_cast<unsigned char>(byte < 0 ? '?' : byte)]);
    match.shown += byte < 0 || is_control(static_cast<unsigned char>(byte)) ? '?' : static_cast<char>(byte);
    i += size;
  }

  if (to_cp437 != reinterpret_cast<iconv_t>(-1)) iconv_close(to_cp437);
  if (chars) {
    uselocale(before);
    freelocale(chars);
  }
  if (!possible) match.folded.clear();
  return match;
}

bool line_holds(const char* line, const MatchText& text) {
  const std::size_t need = text.folded.size();
  if (need == 0) return false;
  const std::size_t length = std::strlen(line);
  for (std::size_t at = 0; at + need <= length; ++at)
    if (holds_at(line + at, text.folded)) return true;
  return false;
}

// Where the text's first and last bytes could stand, 16 starts at a time:
// the bytes there, the ASCII letters in lower case, compared with the
// text's. A letter is folded by setting bit 5, which turns no other byte
// into a letter; any other byte of the text is compared as it is. The few
// starts found are then compared in full.
bool plain_record_holds(const char* record, const MatchText& text) {
  using Block = unsigned char __attribute__((vector_size(16)));
  const int need = static_cast<int>(text.folded.size());
  if (need == 0 || need > LINE_TEXT_LEN) return false;
  const auto first = static_cast<unsigned char>(text.folded.front());
  const auto last = static_cast<unsigned char>(text.folded.back());
  const auto fold_bit = [](unsigned char byte) -> unsigned char { return byte >= 'a' && byte <= 'z' ? 0x20 : 0; };
  const unsigned char first_bit = fold_bit(first), last_bit = fold_bit(last);
  const int last_start = LINE_TEXT_LEN - need;

  for (int start = 0; start <= last_start; start += 16) {
    Block head, tail;
    std::memcpy(&head, record + start, sizeof head);
    std::memcpy(&tail, record + start + need - 1, sizeof tail);
    const auto found = ((head | first_bit) == first) & ((tail | last_bit) == last);
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof found);
    std::memcpy(halves, &found, sizeof halves);
    for (int half = 0; half < 2; ++half) {
      for (std::uint64_t lanes = halves[half]; lanes != 0;) {
        // Each start found is a byte of ones; the lowest names the first.
        const int bit = __builtin_ctzll(lanes);
        const int at = start + half * 8 + bit / 8;
        if (at > last_start) return false;
        if (holds_at(record + at, text.folded)) return true;
        lanes &= ~(std::uint64_t{0xFF} << bit);
      }
    }
  }
  return false;
}
