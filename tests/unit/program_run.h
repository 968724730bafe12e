// Runs the whole program in-process on the scripted display.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/app/reset_program.h"
#include "tarnwick/app/startup.h"
#include "scripted_display.h"

// The scripted run of a program test: the program's variables, the kit and
// the services all start afresh.
struct ProgramScript : ScriptedRun {
  ProgramScript() : ScriptedRun(reset_program) {}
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
