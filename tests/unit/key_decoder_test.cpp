#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/kit/keys.h"

namespace {

using kit::KeyWait;
using term::InputEncoding;
using term::KeyDecoder;
using term::OTHER_KEY;

// A step of input: bytes fed one at a time, or a quiet time passing.
struct Step {
  std::string bytes;
  bool quiet = false;
};
Step quiet() { return {"", true}; }

// Feeds each step and collects every key that comes out.
std::vector<std::uint16_t> decode(KeyDecoder& decoder, const std::vector<Step>& steps,
                                  KeyWait wait = KeyWait::command) {
  std::vector<std::uint16_t> keys;
  for (const Step& step : steps) {
    if (step.quiet) decoder.quiet(wait);
    for (unsigned char byte : step.bytes) decoder.feed(byte);
    while (auto key = decoder.next_key()) keys.push_back(*key);
  }
  return keys;
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::uint16_t> keys;
  InputEncoding encoding = InputEncoding::utf8;
  KeyWait wait = KeyWait::command;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyInput : public testing::TestWithParam<Case> {};

TEST_P(KeyInput, DecodesToPcKeyCodes) {
  const Case& c = GetParam();
  KeyDecoder decoder(c.encoding, {});
  EXPECT_EQ(decode(decoder, c.steps, c.wait), c.keys);
}

constexpr auto EIGHT_BIT = InputEncoding::eight_bit;
constexpr auto ANY = KeyWait::any;
constexpr std::uint16_t LETTER_A = 0x1E61, LETTER_B = 0x3062, LETTER_X = 0x2D78, LETTER_H = 0x2368;

INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, KeyInput,
    testing::Values(
        // Home and End as the common terminals send them.
        Case{"csi_1_tilde", {{"\033[1~"}}, {kit::PC_HOME}},
        Case{"csi_7_tilde", {{"\033[7~"}}, {kit::PC_HOME}},
        Case{"csi_H", {{"\033[H"}}, {kit::PC_HOME}},
        Case{"ss3_H", {{"\033OH"}}, {kit::PC_HOME}},
        Case{"csi_4_tilde", {{"\033[4~"}}, {kit::PC_END}},
        Case{"csi_8_tilde", {{"\033[8~"}}, {kit::PC_END}},
        Case{"csi_F", {{"\033[F"}}, {kit::PC_END}},
        Case{"ss3_F", {{"\033OF"}}, {kit::PC_END}},
        // Arrows and pages, in either keypad mode.
        Case{"csi_up", {{"\033[A"}}, {kit::PC_UP}},
        Case{"ss3_up", {{"\033OA"}}, {kit::PC_UP}},
        Case{"csi_down", {{"\033[B"}}, {kit::PC_DOWN}},
        Case{"ss3_down", {{"\033OB"}}, {kit::PC_DOWN}},
        Case{"page_up", {{"\033[5~"}}, {kit::PC_PGUP}},
        Case{"page_down", {{"\033[6~"}}, {kit::PC_PGDN}},
        // Alt as Esc and a letter, either case, and as the eighth bit where it is Meta.
        Case{"esc_h", {{"\033h"}}, {kit::PC_ALT_H}},
        Case{"esc_X", {{"\033X"}}, {kit::PC_ALT_X}},
        Case{"meta_x_in_eight_bit", {{"\xF8"}}, {kit::PC_ALT_X}, EIGHT_BIT},
        Case{"meta_x_then_letters", {{"\xF8" "ab"}}, {kit::PC_ALT_X, LETTER_A, LETTER_B}, EIGHT_BIT},
        Case{"meta_H_in_eight_bit", {{"\xC8"}}, {kit::PC_ALT_H}, EIGHT_BIT},
        // In UTF-8, the accented letters a Meta key's Alt-H and Alt-X arrive as.
        Case{"e_grave_utf8", {{"\xC3\xA8"}}, {kit::PC_ALT_H}},
        Case{"o_slash_utf8", {{"\xC3\xB8"}}, {kit::PC_ALT_X}},
        // A byte that is no UTF-8 holds nothing back.
        Case{"lone_e8_then_letters", {{"\xE8" "ab"}}, {LETTER_A, LETTER_B}},
        Case{"lone_e8_then_quiet_then_x", {{"\xE8"}, quiet(), {"x"}}, {LETTER_X}},
        Case{"lone_f8_then_letters", {{"\xF8" "ab"}}, {LETTER_A, LETTER_B}},
        Case{"stray_continuation", {{"\x80" "a"}}, {LETTER_A}},
        Case{"overlong_slash", {{"\xC0\xAF" "a"}}, {LETTER_A}},
        Case{"overlong_slash_in_three", {{"\xE0\x80\xAF" "a"}}, {LETTER_A}},
        Case{"past_the_last_code_point", {{"\xF4\x90\x80\x80" "a"}}, {LETTER_A}},
        Case{"surrogate", {{"\xED\xA0\x80" "a"}}, {LETTER_A}},
        Case{"broken_off_by_esc", {{"\xE2\x94" "\033x"}}, {kit::PC_ALT_X}},
        Case{"box_drawing_character", {{"\xE2\x94\x80"}}, {0x00C4}},
        // Esc in the view: held for the next key, however long.
        Case{"esc_alone", {{"\033"}, quiet(), quiet()}, {}},
        Case{"esc_then_later_x", {{"\033"}, quiet(), {"x"}}, {kit::PC_ALT_X}},
        Case{"esc_esc_x", {{"\033\033x"}}, {kit::PC_ALT_X}},
        Case{"esc_then_digit", {{"\0331"}}, {0x0231}},
        Case{"esc_then_down", {{"\033"}, quiet(), {"\033[B"}}, {kit::PC_DOWN}},
        Case{"esc_then_meta_x", {{"\033\xF8"}}, {kit::PC_ALT_X}, EIGHT_BIT},
        // Esc where any key will do: a key of its own after the quiet time,
        // Alt with a letter that comes with it.
        Case{"esc_alone_in_help", {{"\033"}, quiet()}, {kit::PC_ESC}, InputEncoding::utf8, ANY},
        Case{"esc_x_in_help", {{"\033x"}}, {kit::PC_ALT_X}, InputEncoding::utf8, ANY},
        Case{"esc_quiet_x_in_help", {{"\033"}, quiet(), {"x"}}, {kit::PC_ESC, LETTER_X}, InputEncoding::utf8, ANY},
        Case{"esc_esc_in_help", {{"\033\033"}, quiet()}, {kit::PC_ESC}, InputEncoding::utf8, ANY},
        Case{"alt_x_then_quiet_in_help", {{"\033x"}, quiet()}, {kit::PC_ALT_X}, InputEncoding::utf8, ANY},
        Case{"incomplete_sequence_in_help", {{"\033[1"}, quiet()}, {}, InputEncoding::utf8, ANY},
        Case{"esc_bracket_by_hand", {{"\033["}, quiet(), {"h"}}, {0x005B, LETTER_H}},
        Case{"esc_O_by_hand", {{"\033O"}, quiet()}, {0x1800}},
        // A sequence split over reads is one key.
        Case{"split_sequence", {{"\033"}, {"["}, {"6"}, {"~"}}, {kit::PC_PGDN}},
        Case{"split_utf8", {{"\xC3"}, {"\xB8"}}, {kit::PC_ALT_X}},
        // An incomplete sequence is dropped after the quiet time.
        Case{"incomplete_csi", {{"\033[1"}, quiet(), {"x"}}, {LETTER_X}},
        // Plain letters are the letter keys, not Alt.
        Case{"plain_letters", {{"hxHX"}}, {0x2368, 0x2D78, 0x2348, 0x2D58}},
        Case{"enter", {{"\r"}}, {0x1C0D}},
        Case{"ctrl_a", {{"\x01"}}, {0x1E01}},
        // Sequences nobody maps are one other key, whole: no stray letters.
        Case{"unknown_csi", {{"\033[99z"}}, {OTHER_KEY}},
        Case{"ctrl_up", {{"\033[1;5A"}}, {OTHER_KEY}},
        Case{"csi_right", {{"\033[C"}}, {0x4D00}},
        Case{"linux_f1", {{"\033[[A"}}, {0x3B00}},
        Case{"f5", {{"\033[15~"}}, {0x3F00}},
        Case{"ss3_f1", {{"\033OP"}}, {0x3B00}},
        Case{"over_long_csi", {{"\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15~x"}}, {OTHER_KEY, LETTER_X}},
        // A control byte breaks a sequence off and is read as itself.
        Case{"broken_sequence", {{"\033[1\r"}}, {0x1C0D}},
        Case{"sequences_in_a_row", {{"\033[A\033[6~x"}}, {kit::PC_UP, kit::PC_PGDN, 0x2D78}}),
    [](const testing::TestParamInfo<Case>& param_info) { return std::string(param_info.param.name); });

TEST(KeyDecoder, NothingComesOutBeforeTheLastByteOfASequence) {
  KeyDecoder decoder;
  const std::string home = "\033[1~";
  for (std::size_t i = 0; i + 1 < home.size(); ++i) {
    decoder.feed(static_cast<unsigned char>(home[i]));
    EXPECT_FALSE(decoder.next_key()) << "byte " << i;
    // From the second byte on the quiet time settles it.
    EXPECT_EQ(decoder.held(KeyWait::command), i > 0) << "byte " << i;
  }
  decoder.feed('~');
  EXPECT_EQ(decoder.next_key(), kit::PC_HOME);
}

TEST(KeyDecoder, ALoneEscIsHeldWithoutTimeInTheViewOnly) {
  KeyDecoder decoder;
  decoder.feed(0x1B);
  EXPECT_FALSE(decoder.held(KeyWait::command)) << "the view waits for the next key, not for a time";
  EXPECT_TRUE(decoder.held(KeyWait::any));
}

TEST(KeyDecoder, TheEntrysKeyStringsComeFirst) {
  // A vt52's arrows are Esc and a capital letter, which is Alt otherwise;
  // an entry's Backspace can be a control character.
  const std::vector<term::KeyCapability> entry = {
      {"kcuu1", "\033A"}, {"kcud1", "\033B"}, {"khome", "\033[2J"}, {"kcub1", "\x0B"}, {"kend", "\033"}};
  KeyDecoder decoder(InputEncoding::utf8, term::keys_of_entry(entry));
  EXPECT_EQ(decode(decoder, {{"\033A\033B\033[2J\x0B\033x"}}),
            (std::vector<std::uint16_t>{kit::PC_UP, kit::PC_DOWN, kit::PC_HOME, 0x4B00, kit::PC_ALT_X}));
}

bool is_command_key(std::uint16_t key) {
  for (std::uint16_t command : {kit::PC_UP, kit::PC_DOWN, kit::PC_PGUP, kit::PC_PGDN, kit::PC_HOME, kit::PC_END,
                                kit::PC_ALT_H, kit::PC_ALT_X}) {
    if (key == command) return true;
  }
  return false;
}

TEST(KeyDecoder, NoSingleByteIsACommandKeyExceptMetaLetters) {
  // Whatever a user types, only Alt-H and Alt-X through the eighth bit may
  // reach a command.
  for (const InputEncoding encoding : {InputEncoding::utf8, EIGHT_BIT}) {
    for (int byte = 0; byte < 0x100; ++byte) {
      if (byte == 0x1B) continue;
      KeyDecoder decoder(encoding, {});
      decoder.feed(static_cast<std::uint8_t>(byte));
      decoder.quiet(KeyWait::command);
      const auto key = decoder.next_key();
      const bool meta_h_or_x = encoding == EIGHT_BIT && (byte == 0xC8 || byte == 0xE8 || byte == 0xD8 || byte == 0xF8);
      EXPECT_EQ(key && is_command_key(*key), meta_h_or_x) << std::hex << byte;
    }
  }
}

TEST(KeyDecoder, EscThenAnyPrintableOtherThanASequenceStartIsNoCommand) {
  for (char ch = 0x20; ch < 0x7F; ++ch) {
    if (ch == '[' || ch == 'O') continue;
    KeyDecoder decoder;
    decoder.feed(0x1B);
    decoder.feed(static_cast<std::uint8_t>(ch));
    const auto key = decoder.next_key();
    ASSERT_TRUE(key.has_value()) << ch;
    const bool alt_h_or_x = ch == 'h' || ch == 'H' || ch == 'x' || ch == 'X';
    EXPECT_EQ(is_command_key(*key), alt_h_or_x) << ch;
  }
}

}  // namespace
