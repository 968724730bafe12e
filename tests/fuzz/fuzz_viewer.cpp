// Fuzz target: a caller log and a stream of keys, run through the whole
// program on the model. The input is split at the first "\xff\xfe\xfd": the
// bytes before it are the log, the bytes after it key codes (two each).
// Nothing may crash, read or write out of bounds, or leave the line table
// holding more than a line per slot.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>

#include "app/startup.h"
#include "kit/display.h"
#include "kit/init.h"
#include "log/color_of_line.h"
#include "log/line_table.h"
#include "sys/console.h"

namespace {

struct RunEnded {};
struct KeysRanOut {};

class FuzzDisplay final : public kit::Display {
 public:
  std::deque<std::uint16_t> keys;
  kit::Probe probe() override { return kit::Probe::ready; }
  void begin() override {}
  void show(const kit::Screen&) override {}
  std::uint16_t next_key(kit::KeyWait) override {
    if (keys.empty()) throw KeysRanOut{};
    const std::uint16_t k = keys.front();
    keys.pop_front();
    return k;
  }
  void pause_ms(int) override {}
  void beep() override {}
  void end() override {}
};

// Keys worth having often: the eight commands.
constexpr std::uint16_t COMMANDS[] = {0x4800, 0x5000, 0x4900, 0x5100,
                                      0x4700, 0x4F00, 0x2300, 0x2D00};

const char* log_path() {
  static char path[] = "/tmp/tarnwick-fuzz-XXXXXX";
  static bool made = false;
  if (!made) {
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(path); });
    made = true;
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzDisplay display;
  static bool once = [] {
    kit::set_display(&display);
    sys::set_run_ender([](int) { throw RunEnded{}; });
    return true;
  }();
  (void)once;

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\xff\xfe\xfd");
  const std::string_view log = input.substr(0, split);
  const std::string_view keys = split == std::string_view::npos ? "" : input.substr(split + 3);

  FILE* out = std::fopen(log_path(), "wb");
  if (!out) std::abort();
  std::fwrite(log.data(), 1, log.size(), out);
  std::fclose(out);

  kit::reset_kit();
  clear_line_table();
  num_lines = 0;
  display.keys.clear();
  for (std::size_t i = 0; i + 1 < keys.size(); i += 2) {
    const auto b = static_cast<std::uint8_t>(keys[i]);
    const auto code = static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(keys[i + 1]));
    display.keys.push_back(b < 0x40 ? COMMANDS[b % 8] : code);
  }

  char name[] = "tarnwick";
  char* path = const_cast<char*>(log_path());
  char* argv[] = {name, path, nullptr};
  try {
    program_main(2, argv);
  } catch (const RunEnded&) {
  } catch (const KeysRanOut&) {
  }
  // A run cut short by the script keeps what a run frees only at its end.
  if (saved_screen) kit::restore_screen(saved_screen);
  saved_screen = nullptr;
  if (log_fd >= 0) close(log_fd);
  log_fd = -1;

  for (int slot = 0; slot < MAX_LINES; ++slot) {
    if (strnlen(line_table[slot], RECORD_SIZE) > LINE_TEXT_LEN) std::abort();
    color_line = static_cast<std::int16_t>(slot);
    const std::uint16_t first = color_of_line();
    if (color_of_line() != first || first > 0xFF) std::abort();
  }
  return 0;
}
