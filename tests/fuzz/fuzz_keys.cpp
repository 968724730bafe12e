// Fuzz target: terminal bytes through the key decoder, which hands the
// answers to the queries on, in memory. The first byte chooses the input
// encoding, whether the terminal's entry has key strings of its own, how the
// keys are waited for, and how often a quiet time passes between bytes; the
// rest is what the terminal sends.
//
// Checked on every input: each key takes at least one byte; once a quiet time
// has passed while any key will do, nothing is held; the terminal's answer
// to the margins query is then taken as an answer and gives no key; and the
// next Down arrow gives Down alone, whatever came before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tarnwick/kit/keys.h"
#include "key_decoder.h"
#include "queries.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

std::vector<term::KeyString> entry_keys() {
  // Key strings as terminals' entries give them, some unlike any common terminal's.
  const term::KeyCapability keys[] = {{"kcuu1", "\x1bOA"},  {"kcud1", "\x1bOB"},   {"kpp", "\x1b[5~"},
                                      {"knp", "\x1b[6~"},   {"khome", "\x1b[1~"},  {"kend", "\x1b[4~"},
                                      {"kcuu1", "\x1b" "A"}, {"khome", "\x1b[H\x1b"}, {"kf1", "\x1b[[A"}};
  return term::keys_of_entry(keys);
}

// Takes every key decoded so far; returns how many.
std::size_t take_keys(term::KeyDecoder& decoder) {
  std::size_t count = 0;
  while (decoder.next_key()) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static const std::vector<term::KeyString> with_entry = entry_keys();

  const auto encoding = (flags & 1) != 0 ? term::InputEncoding::eight_bit : term::InputEncoding::utf8;
  term::TerminalQueries queries;
  term::KeyDecoder decoder(encoding, (flags & 2) != 0 ? with_entry : std::vector<term::KeyString>{}, &queries);
  const kit::KeyWait wait = (flags & 4) != 0 ? kit::KeyWait::any : kit::KeyWait::command;
  const std::size_t quiet_every = flags >> 3;  // 0: no quiet time before the end

  std::size_t keys = 0, fed = 0;
  for (const char byte : bytes) {
    decoder.feed(static_cast<std::uint8_t>(byte));
    ++fed;
    if (quiet_every != 0 && fed % quiet_every == 0 && decoder.held(wait)) decoder.quiet(wait);
    keys += take_keys(decoder);
    check(keys <= fed);
  }

  // The quiet time settles whatever is held: one is enough.
  decoder.quiet(kit::KeyWait::any);
  keys += take_keys(decoder);
  check(keys <= fed);
  check(!decoder.held(kit::KeyWait::any));
  check(!decoder.held(kit::KeyWait::command));

  // The terminal's answer to the margins query, after any input, is no key.
  for (const char byte : std::string_view("\x1b[?69;2$y")) decoder.feed(static_cast<std::uint8_t>(byte));
  check(take_keys(decoder) == 0);
  check(queries.margins() == true);

  // And the decoder is back in step: a Down arrow is Down, in either form.
  for (const std::string_view down : {std::string_view("\x1b[B"), std::string_view("\x1bOB")}) {
    for (const char byte : down) decoder.feed(static_cast<std::uint8_t>(byte));
    const auto key = decoder.next_key();
    check(key == kit::PC_DOWN);
    check(!decoder.next_key());
    check(!decoder.held(kit::KeyWait::any));
  }
  return 0;
}
