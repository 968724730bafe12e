#include "queries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tarnwick/kit/keys.h"
#include "key_decoder.h"

namespace {

using kit::KeyWait;
using term::KeyDecoder;
using term::TerminalQueries;

constexpr std::uint16_t LETTER_X = 0x2D78;

term::Capabilities xterm_like() {
  term::Capabilities c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.rep = "%p1%c\x1b[%p2%{1}%-%db";
  return c;
}

// The queries asked, with the repeat probe or without; their answers then
// come through a decoder, as from the terminal.
struct Asked {
  TerminalQueries queries;
  KeyDecoder decoder{term::InputEncoding::utf8, {}, &queries};
  std::string sent;

  explicit Asked(bool probe_repeat) { queries.ask(sent, xterm_like(), probe_repeat); }
  // Feeds each piece in turn, and then a quiet time for a `quiet` wait;
  // the keys that come out.
  std::vector<std::uint16_t> feed(const std::vector<std::string>& pieces, std::optional<KeyWait> quiet = {}) {
    std::vector<std::uint16_t> keys;
    for (const std::string& piece : pieces) {
      for (unsigned char byte : piece) decoder.feed(byte);
    }
    if (quiet) decoder.quiet(*quiet);
    while (auto key = decoder.next_key()) keys.push_back(*key);
    return keys;
  }
};

TEST(TerminalQueries, AskedOnceTheProbeOnlyWhereItCanRepeat) {
  Asked with_probe(true);
  EXPECT_EQ(with_probe.sent, "\x1b[?69$p\x1b[2;1HA\x1b[3b\x1b[6n");
  std::string again;
  with_probe.queries.ask(again, xterm_like(), true);
  EXPECT_EQ(again, "") << "entering full-screen mode again asks nothing";

  Asked without_probe(false);
  EXPECT_EQ(without_probe.sent, "\x1b[?69$p");
}

TEST(TerminalQueries, AnAnswerIsNeverAKeyWheneverItComes) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    std::vector<std::uint16_t> keys;
    std::optional<KeyWait> quiet = {};
  } cases[] = {
      {"the margins answer", {"\033[?69;2$y"}, {}},
      {"between keys", {"\033[B\033[?69;0$y\033[B"}, {kit::PC_DOWN, kit::PC_DOWN}},
      {"in pieces", {"\033[?6", "9;1$", "y", "x"}, {LETTER_X}},
      {"in the help, a quiet time after it", {"\033[?69;2$y"}, {}, KeyWait::any},
      {"the probe's answer between keys", {"\033[B\033[2;5R\033[B"}, {kit::PC_DOWN, kit::PC_DOWN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Asked asked(true);
    EXPECT_EQ(asked.feed(c.pieces, c.quiet), c.keys);
  }
}

TEST(TerminalQueries, TheMarginsAnswerIsKept) {
  const struct {
    const char* answer;
    std::optional<bool> margins;
  } cases[] = {
      {"\033[?69;1$y", true}, {"\033[?69;2$y", true}, {"\033[?69;0$y", false}, {"\033[?69;4$y", false},
      {"\033[?6;2$y", std::nullopt},
  };
  for (const auto& c : cases) {
    Asked asked(false);
    asked.feed({c.answer});
    EXPECT_EQ(asked.queries.margins(), c.margins) << c.answer + 1;
  }
}

TEST(TerminalQueries, APositionReportAnswersTheProbeOnlyWhileOneIsAwaited) {
  const struct {
    const char* what;
    bool probed;
    const char* bytes;
    std::optional<bool> repeats;
    std::size_t keys;
  } cases[] = {
      {"the column a repeat reaches", true, "\033[2;5R", true, 0},
      {"the column an ignored repeat leaves", true, "\033[2;2R", false, 0},
      // Ctrl-F3 has the form of a report; unawaited it stays a key.
      {"a key of that form, no probe", false, "\033[1;5R", std::nullopt, 1},
      {"only the first report answers", true, "\033[2;2R\033[2;5R", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Asked asked(c.probed);
    EXPECT_EQ(asked.feed({c.bytes}).size(), c.keys);
    EXPECT_EQ(asked.queries.repeats(), c.repeats);
  }
}

}  // namespace
