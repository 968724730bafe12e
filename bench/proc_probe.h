// What /proc tells about a running child: its CPU time, how often it gave up
// the CPU, and whether it sits blocked reading its terminal.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace bench {

struct ProcSample {
  std::uint64_t cpu_ns = 0;    // time on a CPU so far (schedstat), all threads of the main task
  std::uint64_t switches = 0;  // voluntary and involuntary context switches so far
};

ProcSample sample_process(pid_t pid);

// The peak resident set of the program's own image (VmHWM), in KiB. Unlike
// wait4()'s ru_maxrss it leaves out the forked copy of the bench that ran
// before exec().
long peak_rss_kib(pid_t pid);

// What is resident now (/proc/PID/smaps), in KiB, by part: the program's
// own file, the C library, the dynamic loader, the terminfo library, the
// locale's files, the heap, the stack, other anonymous memory, the rest.
using ResidentParts = std::map<std::string, long>;
ResidentParts resident_parts_kib(pid_t pid);

// True when the process is asleep in read() on a terminal (a pty or /dev/tty),
// or in poll() without a time limit: the state of a program that has drawn
// its screen and waits for a key.
bool blocked_reading_terminal(pid_t pid);

}  // namespace bench
