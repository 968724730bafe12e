// Fuzz target: a caller log and a stream of keys, run through the whole
// program on the model. The input is split at the first "\xff\xfe\xfd": the
// bytes before it are the log, the bytes after it key codes (two each). Key
// bytes that begin with 'e' or 'c' and a text up to a NUL (at most 8 bytes)
// search the log for that text first: -e TEXT, with --calls after 'c'.
// Nothing may crash, read or write out of bounds, leak, or leave the line
// table holding more than a line per slot.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tarnwick/app/reset_program.h"
#include "tarnwick/log/load_log.h"
#include "tarnwick/app/startup.h"
#include "tarnwick/kit/display.h"
#include "memory_log.h"
#include "tarnwick/sys/console.h"

namespace {

struct RunEnded {};
struct KeysRanOut {};

class FuzzDisplay final : public kit::Display {
 public:
  std::vector<std::uint16_t> keys;
  std::size_t next = 0;
  kit::Probe probe() override { return kit::Probe::ready; }
  void begin() override {}
  void show(const kit::Screen&) override {}
  std::uint16_t next_key(kit::KeyWait) override {
    if (next == keys.size()) throw KeysRanOut{};
    return keys[next++];
  }
  void pause_step(int, int) override {}
  void beep() override {}
  void end() override {}
};

// Keys worth having often: the eight commands.
constexpr std::uint16_t COMMANDS[] = {0x4800, 0x5000, 0x4900, 0x5100,
                                      0x4700, 0x4F00, 0x2300, 0x2D00};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzDisplay display;
  static MemoryLog log;

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\xff\xfe\xfd");
  const std::string_view log_bytes = input.substr(0, split);
  std::string_view keys = split == std::string_view::npos ? "" : input.substr(split + 3);
  log.hold(log_bytes);
  std::string text;
  bool calls = false;
  if (!keys.empty() && (keys[0] == 'e' || keys[0] == 'c')) {
    calls = keys[0] == 'c';
    const std::size_t end = std::min<std::size_t>(keys.find('\0', 1), 9);
    text = std::string(keys.substr(1, end - 1));
    keys = keys.substr(std::min(end + 1, keys.size()));
  }

  reset_program();
  kit::set_display(&display);
  sys::set_run_ender([](int) { throw RunEnded{}; });
  for (std::size_t i = 0; i + 1 < keys.size(); i += 2) {
    const auto b = static_cast<std::uint8_t>(keys[i]);
    const auto code = static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(keys[i + 1]));
    display.keys.push_back(b < 0x40 ? COMMANDS[b % 8] : code);
  }

  char name[] = "tarnwick", match[] = "-e", whole_calls[] = "--calls";
  std::vector<char*> argv = {name};
  if (!text.empty()) {
    if (calls) argv.push_back(whole_calls);
    argv.push_back(match);
    argv.push_back(text.data());
  }
  argv.push_back(const_cast<char*>(log.path()));
  argv.push_back(nullptr);
  try {
    program_main(static_cast<int>(argv.size()) - 1, argv.data());
  } catch (const RunEnded&) {
  } catch (const KeysRanOut&) {
  }

  for (int slot = 0; slot < MAX_LINES; ++slot) {
    if (strnlen(line_table[slot], RECORD_SIZE) > LINE_TEXT_LEN) std::abort();
    if (slot >= num_lines && line_table[slot][0] != '\0') std::abort();
  }
  // Whatever the run left (the screen it saved, the help's copy of the
  // window, the open log) goes here, so nothing carries into the next input
  // and every input gives back all the memory it took.
  reset_program();
  display.keys = {};
  display.next = 0;
  return 0;
}
