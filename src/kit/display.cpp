#include "kit/display.h"

#include <chrono>
#include <thread>

namespace kit {
namespace {

// Stands in before a presenter is installed: shows nothing, has no keys.
class NullDisplay final : public Display {
 public:
  Probe probe() override { return Probe::ready; }
  void begin() override {}
  void show(const Screen&) override {}
  std::uint16_t next_key(KeyWait) override { return 0; }
  void pause_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void beep() override {}
  void end() override {}
};

NullDisplay null_display;
Display* current = &null_display;

}  // namespace

Display& display() { return *current; }
void set_display(Display* d) { current = d ? d : &null_display; }

}  // namespace kit

namespace kit {
namespace {
bool full_screen = false;
}  // namespace

void begin_full_screen() {
  if (full_screen) return;
  full_screen = true;
  display().begin();
}

void end_full_screen() {
  if (!full_screen) return;
  full_screen = false;
  display().end();
}

bool in_full_screen() { return full_screen; }

}  // namespace kit
