// A display for running the kit, or the program on it, in-process: keys come
// from a script, every picture shown is kept, pauses take no time, and the
// end of the run is thrown as RunEnded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tarnwick/kit/display.h"
#include "tarnwick/kit/screen.h"
#include "tarnwick/kit/init.h"
#include "tarnwick/kit/testing.h"
#include "tarnwick/sys/console.h"

struct RunEnded {
  int status;
};

// Thrown when the program waits for a key that the script does not have.
struct KeysRanOut {};

// A pause asked for: the step-th of a series `ms` apart.
struct Pause {
  int step, ms;
  bool operator==(const Pause&) const = default;
};

class ScriptedDisplay final : public kit::Display {
 public:
  std::deque<std::uint16_t> keys;
  std::vector<kit::Screen> shown;
  std::vector<Pause> pauses;
  std::vector<kit::KeyWait> waits;  // how each key was waited for
  kit::Probe probe_result = kit::Probe::ready;
  int begun = 0, ended = 0;
  // Called as begin, show and end are ("begin", "show", "end"), before they
  // take effect: a test may throw from it, as a presenter out of memory does.
  std::function<void(const char* call)> on_call;

  kit::Probe probe() override { return probe_result; }
  void begin() override {
    if (on_call) on_call("begin");
    ++begun;
  }
  void show(const kit::Screen& s) override {
    if (on_call) on_call("show");
    shown.push_back(s);
  }
  std::uint16_t next_key(kit::KeyWait wait) override {
    waits.push_back(wait);
    if (keys.empty()) throw KeysRanOut{};
    const std::uint16_t k = keys.front();
    keys.pop_front();
    return k;
  }
  void pause_step(int step, int ms) override { pauses.push_back({step, ms}); }
  void beep() override {}
  void end() override {
    if (on_call) on_call("end");
    ++ended;
  }
};

// A fresh start for the length of a test: everything reset by `reset` (the
// reset of the layer under test, which resets those below it too), then the
// scripted display and the thrown end installed; reset again at the end.
class ScriptedRun {
 public:
  ScriptedDisplay display;

  explicit ScriptedRun(void (*reset)() = kit::reset_kit) : reset_(reset) { restart(); }
  ~ScriptedRun() { reset_(); }
  ScriptedRun(const ScriptedRun&) = delete;
  ScriptedRun& operator=(const ScriptedRun&) = delete;

  // Starts afresh within a test; what the display has recorded is kept.
  void restart() {
    reset_();
    kit::set_display(&display);
    sys::set_run_ender([](int status) { throw RunEnded{status}; });
  }

 private:
  void (*reset_)();
};

// Rows of the model as text, one string per row, for golden comparisons.
inline std::string row_text(const kit::Screen& s, int row, int from = 0, int to = kit::SCREEN_COLS - 1) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.at(row, c).ch);
  return text;
}
