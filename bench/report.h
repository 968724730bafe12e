// The figures of a whole benchmark run, printed as Markdown tables: one per
// log size, the ratios ours / less, and each target met or missed.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "runs.h"

namespace bench {

struct SubjectFigures {
  std::string name;
  double fixed_pauses_ms = 0;
  std::vector<std::string> step_names;
  std::string quit_name;
  std::vector<StartRun> starts;
  std::vector<KeyRun> key_runs;
};

struct SizeFigures {
  std::string label;  // "1M"
  long long file_bytes = 0;
  SubjectFigures ours;
  SubjectFigures less;
};

// A line of the byte tables: a step of ours beside a step of less (-1: none).
struct StepPair {
  std::string what;
  int ours = -1;
  int less = -1;
};

// The viewer's key runs on one terminal, with the lower bounds of its pictures there.
struct BoundedRuns {
  std::string setup;  // "xterm-256color", "screen", ...
  bool margins = false;
  SubjectFigures ours;
};

// The instructions of one whole run of each program under callgrind, on one log.
struct Instructions {
  std::string label;  // the log's
  std::uint64_t ours = 0;
  std::uint64_t less = 0;
};

// `bounded` is of the first log size; its first entry is xterm-256color without margins.
// `instructions` is null when they were not counted.
void print_report(const std::vector<SizeFigures>& sizes, const std::vector<StepPair>& pairs,
                  const std::vector<BoundedRuns>& bounded, const Instructions* instructions, std::ostream& out);

}  // namespace bench
