// The two kinds of run made of each program on each log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lower_bound.h"
#include "pty_child.h"
#include "subjects.h"

namespace bench {

// Start, first page, one second of waiting, quit.
struct StartRun {
  double first_page_ms = 0;  // start to the first page's last byte, the program then waiting
  double seen_waiting_ms = 0;  // start to when the bench saw it blocked in read()
  double cpu_ms = 0;
  long peak_rss_kib = 0;
  ResidentParts resident;  // what peak_rss_kib is made of, as far as it is still resident
  Idle idle;
};

// Start, first page, each step's key, quit: the bytes each screen cost.
struct KeyRun {
  std::size_t first_screen_bytes = 0;
  std::vector<std::size_t> step_bytes;  // in the order of Subject::steps
  std::size_t quit_bytes = 0;
  // The lower bounds for the same picture changes, where asked for.
  std::size_t first_screen_bound = 0;
  std::vector<std::size_t> step_bounds;
};

// Each throws std::runtime_error with what went wrong, the screen included.
StartRun start_run(const Subject& subject);
// With `costs`, the lower bounds of the viewer's pictures on that terminal too.
KeyRun key_run(const Subject& subject, const TerminalCosts* costs = nullptr);

// Start, first page, the first step's key (one line), quit, the whole run
// under `valgrind --tool=callgrind`: the instructions it took, dynamic
// loading included. Valgrind's files go into `folder`.
std::uint64_t instructions_run(const Subject& subject, const std::string& valgrind, const std::string& folder);

}  // namespace bench
