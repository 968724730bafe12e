#include "tarnwick/kit/display.h"

#include "state.h"

namespace kit {
namespace {

// Stands in before a presenter is installed: shows nothing, has no keys and
// takes no time, so a run in-process never waits on a clock.
class NullDisplay final : public Display {
 public:
  Probe probe() override { return Probe::ready; }
  void begin() override {}
  void show(const Screen&) override {}
  std::uint16_t next_key(KeyWait) override { return 0; }
  void pause_step(int, int) override {}
  void beep() override {}
  void end() override {}
};

NullDisplay null_display;

Display& (*display_maker)() = nullptr;

}  // namespace

Display& display() {
  Display*& d = kit_state().display;
  if (!d && display_maker) d = &display_maker();
  return d ? *d : null_display;
}

void set_display(Display* d) { kit_state().display = d; }

void set_display_maker(Display& (*make)()) { display_maker = make; }

void show_screen() { display().show(screen()); }

void begin_full_screen() {
  if (kit_state().full_screen) return;
  kit_state().full_screen = true;
  display().begin();
}

void end_full_screen() {
  if (!kit_state().full_screen) return;
  kit_state().full_screen = false;
  display().end();
}

bool in_full_screen() { return kit_state().full_screen; }

}  // namespace kit
