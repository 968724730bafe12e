// One program run in an 80 x 25 pseudo-terminal of its own: every byte it
// writes is timed and fed to a terminal emulator, keys are typed at it, and
// its resource use is taken from wait4() when it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lower_bound.h"
#include "proc_probe.h"
#include "vterm_screen.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The moment a program was seen waiting for a key.
struct Ready {
  Clock::time_point last_byte;  // when its last byte before the wait reached the terminal
  Clock::time_point seen;       // when it was first seen blocked in read()
};

// What one second of waiting for a key cost.
struct Idle {
  std::size_t bytes = 0;
  std::uint64_t cpu_ns = 0;
  std::uint64_t switches = 0;
};

struct Usage {
  double cpu_ms = 0;     // user + system time of the whole run, from wait4()
  long peak_rss_kib = 0;  // VmHWM just before the quit key
  ResidentParts resident;  // by part, just before the quit key
  std::size_t quit_bytes = 0;  // written from the quit key to the end
  bool exited_cleanly = false;
};

class PtyChild {
 public:
  // `answers_queries`: the terminal answers the child's queries, as the emulator does.
  PtyChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
           bool answers_queries = false);
  ~PtyChild();  // kills the child if it still runs
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  Clock::time_point started() const { return started_; }
  std::size_t bytes() const { return screen_.raw().size(); }
  const e2e::VtermScreen& screen() const { return screen_; }

  // Waits until the child has taken every byte typed so far, has given up the
  // CPU since `since`, is blocked reading the terminal and writes nothing more.
  std::optional<Ready> wait_ready(const ProcSample& since, std::chrono::milliseconds timeout);
  ProcSample sample() const { return sample_process(child_); }

  // Types `keys` and waits for the child to wait again.
  std::optional<Ready> press(std::string_view keys, std::chrono::milliseconds timeout);
  // From now on the picture before each burst of output that comes after a pause is kept.
  void keep_pictures() { keep_pictures_ = true; }
  // Those pictures, and the one on the screen now.
  std::vector<Picture> pictures() const;

  // Watches the waiting child for `span`.
  Idle watch_idle(std::chrono::milliseconds span);
  // Types the quit key and reaps the child.
  std::optional<Usage> quit(std::string_view keys, std::chrono::milliseconds timeout);

 private:
  // Reads whatever the child wrote within `wait`; true when something came.
  bool pump(std::chrono::microseconds wait);
  bool input_pending() const;

  e2e::VtermScreen screen_;
  int master_ = -1;
  int slave_ = -1;  // held so the typed bytes not yet read can be counted
  pid_t child_ = -1;
  bool reaped_ = false;
  Clock::time_point started_;
  Clock::time_point last_byte_;
  bool keep_pictures_ = false;
  std::vector<Picture> pictures_;
  std::string replies_;
};

}  // namespace bench
