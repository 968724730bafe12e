// A display for running the program in-process: keys come from a script,
// every picture shown is kept, pauses take no time, and the end of the run
// is thrown as RunEnded.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "kit/display.h"
#include "kit/init.h"
#include "kit/screen.h"
#include "sys/console.h"
#include "sys/faults.h"
#include "ui/help.h"

struct RunEnded {
  int status;
};

// Thrown when the program waits for a key that the script does not have.
struct KeysRanOut {};

class ScriptedDisplay final : public kit::Display {
 public:
  std::deque<std::uint16_t> keys;
  std::vector<kit::Screen> shown;
  std::vector<int> pauses;
  std::vector<kit::KeyWait> waits;  // how each key was waited for
  kit::Probe probe_result = kit::Probe::ready;
  int begun = 0, ended = 0;

  kit::Probe probe() override { return probe_result; }
  void begin() override { ++begun; }
  void show(const kit::Screen& s) override { shown.push_back(s); }
  std::uint16_t next_key(kit::KeyWait wait) override {
    waits.push_back(wait);
    if (keys.empty()) throw KeysRanOut{};
    const std::uint16_t k = keys.front();
    keys.pop_front();
    return k;
  }
  void pause_ms(int ms) override { pauses.push_back(ms); }
  void beep() override {}
  void end() override { ++ended; }
};

// A run that ends by returning, or is cut short by its script, still holds
// the start-up's copy of the screen (and the help's, if it was showing).
inline void forget_saved_screen() {
  delete saved_screen;
  saved_screen = nullptr;
  delete help_area;
  help_area = nullptr;
}

// Installs a scripted display on a fresh kit for the length of a test.
class ScriptedRun {
 public:
  ScriptedDisplay display;

  ScriptedRun() {
    forget_saved_screen();
    kit::reset_kit();
    kit::set_display(&display);
    sys::set_run_ender([](int status) { throw RunEnded{status}; });
  }
  ~ScriptedRun() {
    forget_saved_screen();
    kit::reset_kit();
    kit::set_display(nullptr);
    sys::set_run_ender(nullptr);
    sys::set_fault_injector(nullptr);
  }
};

struct ProgramRun {
  int status;          // -1 when the script ran out of keys first
  std::string output;  // what went to standard output
};

// Runs the whole program in-process with these arguments (after its name)
// until the run ends or it waits for a key that the script does not have.
inline ProgramRun run_program(std::vector<std::string> args) {
  args.insert(args.begin(), "tarnwick");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  forget_saved_screen();
  testing::internal::CaptureStdout();
  int status = -1;
  try {
    status = program_main(static_cast<int>(args.size()), argv.data());
  } catch (const RunEnded& end) {
    status = end.status;
  } catch (const KeysRanOut&) {
  }
  return {status, testing::internal::GetCapturedStdout()};
}

// Rows of the model as text, one string per row, for golden comparisons.
inline std::string row_text(const kit::Screen& s, int row, int from = 0, int to = kit::SCREEN_COLS - 1) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.at(row, c).ch);
  return text;
}
