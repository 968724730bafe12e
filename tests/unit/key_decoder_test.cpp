#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Only the KEY_ numbers are wanted from curses, not its function-like macros.
#define NCURSES_NOMACROS
#include <curses.h>

#include "kit/keys.h"

namespace {

using term::KeyDecoder;
using term::OTHER_KEY;

// Feeds `bytes` one character at a time and collects every key that comes out.
std::vector<std::uint16_t> decode(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<std::uint16_t> keys;
  for (unsigned char byte : bytes) {
    if (auto key = decoder.feed_char(byte)) keys.push_back(*key);
  }
  return keys;
}

std::vector<std::uint16_t> decode(const std::string& bytes) {
  KeyDecoder decoder;
  return decode(decoder, bytes);
}

bool is_command_key(std::uint16_t key) {
  for (std::uint16_t command : {kit::PC_UP, kit::PC_DOWN, kit::PC_PGUP, kit::PC_PGDN,
                                kit::PC_HOME, kit::PC_END, kit::PC_ALT_H, kit::PC_ALT_X}) {
    if (key == command) return true;
  }
  return false;
}

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::vector<std::uint16_t> keys;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class KeySequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeySequences, DecodeToPcKeyCodes) {
  EXPECT_EQ(decode(GetParam().bytes), GetParam().keys) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, KeySequences,
    testing::Values(
        // Home and End as the common terminals send them.
        SequenceCase{"csi_1_tilde", "\033[1~", {kit::PC_HOME}},
        SequenceCase{"csi_7_tilde", "\033[7~", {kit::PC_HOME}},
        SequenceCase{"csi_H", "\033[H", {kit::PC_HOME}},
        SequenceCase{"ss3_H", "\033OH", {kit::PC_HOME}},
        SequenceCase{"csi_4_tilde", "\033[4~", {kit::PC_END}},
        SequenceCase{"csi_8_tilde", "\033[8~", {kit::PC_END}},
        SequenceCase{"csi_F", "\033[F", {kit::PC_END}},
        SequenceCase{"ss3_F", "\033OF", {kit::PC_END}},
        // Arrows and pages.
        SequenceCase{"csi_up", "\033[A", {kit::PC_UP}},
        SequenceCase{"ss3_up", "\033OA", {kit::PC_UP}},
        SequenceCase{"csi_down", "\033[B", {kit::PC_DOWN}},
        SequenceCase{"ss3_down", "\033OB", {kit::PC_DOWN}},
        SequenceCase{"page_up", "\033[5~", {kit::PC_PGUP}},
        SequenceCase{"page_down", "\033[6~", {kit::PC_PGDN}},
        // Alt as Esc and a letter, either case, and as the eighth bit.
        SequenceCase{"esc_h", "\033h", {kit::PC_ALT_H}},
        SequenceCase{"esc_x", "\033x", {kit::PC_ALT_X}},
        SequenceCase{"esc_H", "\033H", {kit::PC_ALT_H}},
        SequenceCase{"esc_X", "\033X", {kit::PC_ALT_X}},
        SequenceCase{"meta_h", "\xE8", {kit::PC_ALT_H}},
        SequenceCase{"meta_x", "\xF8", {kit::PC_ALT_X}},
        SequenceCase{"meta_X", "\xD8", {kit::PC_ALT_X}},
        SequenceCase{"esc_esc_x", "\033\033x", {kit::PC_ALT_X}},
        SequenceCase{"esc_alone", "\033", {}},
        // Esc before a key that is no letter is dropped.
        SequenceCase{"esc_then_digit", "\0331", {0x0231}},
        SequenceCase{"esc_then_csi_down", "\033\033[B", {kit::PC_DOWN}},
        // Plain letters are the letter keys, not Alt.
        SequenceCase{"plain_letters", "hxHX", {0x2368, 0x2D78, 0x2348, 0x2D58}},
        SequenceCase{"enter", "\r", {0x1C0D}},
        // Sequences nobody maps are one other key, whole: no stray letters.
        SequenceCase{"unknown_csi", "\033[99z", {OTHER_KEY}},
        SequenceCase{"ctrl_up", "\033[1;5A", {OTHER_KEY}},
        SequenceCase{"csi_right", "\033[C", {0x4D00}},
        SequenceCase{"linux_f1", "\033[[A", {0x3B00}},
        SequenceCase{"f5", "\033[15~", {0x3F00}},
        SequenceCase{"over_long_csi", "\033[1;2;3;4;5;6;7;8;9~", {OTHER_KEY}},
        // A control byte breaks a sequence off and is read as itself.
        SequenceCase{"broken_sequence", "\033[1\r", {0x1C0D}},
        SequenceCase{"sequences_in_a_row", "\033[A\033[6~x", {kit::PC_UP, kit::PC_PGDN, 0x2D78}}),
    [](const testing::TestParamInfo<SequenceCase>& param_info) { return std::string(param_info.param.name); });

TEST(KeyDecoder, NothingComesOutBeforeTheLastByteOfASequence) {
  KeyDecoder decoder;
  const std::string home = "\033[1~";
  for (std::size_t i = 0; i + 1 < home.size(); ++i) {
    EXPECT_FALSE(decoder.feed_char(static_cast<unsigned char>(home[i]))) << "byte " << i;
  }
  EXPECT_EQ(decoder.feed_char('~'), kit::PC_HOME);
}

TEST(KeyDecoder, EscStaysPendingAcrossTime) {
  // Esc alone gives nothing; a letter however much later is Alt with it.
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.feed_char(0x1B));
  EXPECT_FALSE(decoder.feed_key(KEY_RESIZE));
  EXPECT_EQ(decoder.feed_char('x'), kit::PC_ALT_X);
  EXPECT_EQ(decoder.feed_char('x'), 0x2D78);  // the Esc was used up
}

TEST(KeyDecoder, QuietAfterALoneEscMakesItAKeyOfItsOwn) {
  // As a wait that any key ends takes it; only a lone Esc is affected.
  const struct {
    const char* what;
    std::string before;
    std::optional<std::uint16_t> on_quiet;
  } cases[] = {
      {"a lone Esc", "\033", kit::PC_ESC},
      {"Esc Esc", "\033\033", kit::PC_ESC},
      {"nothing held", "", std::nullopt},
      {"after Alt-X", "\033x", std::nullopt},
      {"inside a sequence", "\033[1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder;
    decode(decoder, c.before);
    EXPECT_EQ(decoder.holds_lone_escape(), c.on_quiet.has_value());
    EXPECT_EQ(decoder.feed_quiet(), c.on_quiet);
    EXPECT_FALSE(decoder.holds_lone_escape());
  }
  KeyDecoder decoder;
  decode(decoder, "\033");
  decoder.feed_quiet();
  EXPECT_EQ(decoder.feed_char('x'), 0x2D78) << "the Esc was used up";
}

TEST(KeyDecoder, EscThenACursesKeyGivesThatKey) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.feed_char(0x1B));
  EXPECT_EQ(decoder.feed_key(KEY_DOWN), kit::PC_DOWN);
  EXPECT_EQ(decoder.feed_char('h'), 0x2368);
}

TEST(KeyDecoder, ACursesKeyBreaksOffAPartSequence) {
  KeyDecoder decoder;
  EXPECT_EQ(decode(decoder, "\033[1"), std::vector<std::uint16_t>{});
  EXPECT_EQ(decoder.feed_key(KEY_UP), kit::PC_UP);
  EXPECT_EQ(decode(decoder, "~"), std::vector<std::uint16_t>{0x007E});
}

TEST(KeyDecoder, CursesKeysOfTerminfo) {
  const std::pair<int, std::uint16_t> cases[] = {
      {KEY_UP, kit::PC_UP},       {KEY_DOWN, kit::PC_DOWN},  {KEY_PPAGE, kit::PC_PGUP},
      {KEY_NPAGE, kit::PC_PGDN},  {KEY_HOME, kit::PC_HOME},  {KEY_END, kit::PC_END},
      {KEY_A1, kit::PC_HOME},     {KEY_C1, kit::PC_END},     {KEY_A3, kit::PC_PGUP},
      {KEY_C3, kit::PC_PGDN},     {KEY_FIND, kit::PC_HOME},  {KEY_SELECT, kit::PC_END},
      {KEY_F(1), 0x3B00},          {KEY_F(12), 0x8600},        {KEY_LEFT, 0x4B00},
      {KEY_F(30), OTHER_KEY},      {KEY_MAX + 10, OTHER_KEY},
  };
  for (const auto& [curses_key, expected] : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.feed_key(curses_key), expected) << "curses key " << curses_key;
  }
}

TEST(KeyDecoder, NoSingleCharacterIsACommandKeyExceptMetaLetters) {
  // Whatever a user types, only Alt-H and Alt-X through the eighth bit may
  // reach a command; every character gives some key.
  for (char32_t ch = 0; ch < 0x3000; ++ch) {
    if (ch == 0x1B) continue;
    KeyDecoder decoder;
    const auto key = decoder.feed_char(ch);
    ASSERT_TRUE(key.has_value()) << std::hex << static_cast<unsigned>(ch);
    const bool meta_h_or_x = ch == 0xC8 || ch == 0xE8 || ch == 0xD8 || ch == 0xF8;
    EXPECT_EQ(is_command_key(*key), meta_h_or_x) << std::hex << static_cast<unsigned>(ch);
  }
}

TEST(KeyDecoder, EscThenAnyPrintableOtherThanASequenceStartIsNoCommand) {
  for (char32_t ch = 0x20; ch < 0x7F; ++ch) {
    if (ch == '[' || ch == 'O') continue;
    KeyDecoder decoder;
    decoder.feed_char(0x1B);
    const auto key = decoder.feed_char(ch);
    ASSERT_TRUE(key.has_value());
    const bool alt_h_or_x = ch == 'h' || ch == 'H' || ch == 'x' || ch == 'X';
    EXPECT_EQ(is_command_key(*key), alt_h_or_x) << static_cast<char>(ch);
  }
}

TEST(KeyDecoder, ExtraSequencesForCursesAgreeWithTheDecoder) {
  // What curses learns through define_key must mean what the decoder makes
  // of the same bytes when curses hands them over undecoded.
  for (const term::KeySequence& seq : term::extra_key_sequences()) {
    KeyDecoder by_bytes;
    KeyDecoder by_key;
    EXPECT_EQ(decode(by_bytes, seq.bytes),
              std::vector<std::uint16_t>{*by_key.feed_key(seq.curses_key)})
        << seq.bytes + 1;
  }
}

}  // namespace
