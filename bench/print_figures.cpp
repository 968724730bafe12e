#include "print_figures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <fstream>
#include <thread>
#include <vector>

#include "proc_probe.h"

extern char** environ;

namespace bench {
namespace {

constexpr long long MIB = 1024 * 1024;
constexpr long long PIPE_BYTES = 256 * MIB;
constexpr long long SMALL_PIPE_BYTES = 1 * MIB;
constexpr long long ALL_LINES_BYTES = 64 * MIB;
constexpr int CPU_RUNS = 20;

// One run of a program: its own CPU time, and the time from its start to
// the end of the whole pipeline it is in.
struct Measured {
  double cpu_ms = 0;
  double wall_ms = 0;
};

// Spawns `argv` with standard input from `in_fd` (-1: /dev/null) and standard
// output to `out_fd` (-1: /dev/null).
pid_t spawn(const std::vector<std::string>& argv, int in_fd, int out_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

Measured wait_for(pid_t pid) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("a measured run failed");
  Measured m;
  m.cpu_ms = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return m;
}

// `argv` on its own (its input /dev/null, or `input_file`), or with the first
// `piped` bytes of `source` coming through a pipe from head -c.
Measured measure(const std::vector<std::string>& argv, const std::string& input_file = "",
                 const std::string& source = "", long long piped = 0) {
  const auto start = std::chrono::steady_clock::now();
  Measured m;
  if (piped > 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const std::string count = std::to_string(piped);
    const char* head_argv[] = {"head", "-c", count.c_str(), source.c_str(), nullptr};
    pid_t head = -1;
    if (posix_spawnp(&head, "head", &actions, nullptr, const_cast<char**>(head_argv), environ) != 0)
      throw std::runtime_error("cannot start head");
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    const pid_t program = spawn(argv, ends[0]);
    close(ends[0]);
    m = wait_for(program);
    wait_for(head);
  } else {
    int in_fd = -1;
    if (!input_file.empty()) in_fd = open(input_file.c_str(), O_RDONLY | O_CLOEXEC);
    const pid_t program = spawn(argv, in_fd);
    if (in_fd >= 0) close(in_fd);
    m = wait_for(program);
  }
  m.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return m;
}

// Whether `pid` sleeps in the system call `number` on descriptor `fd`.
bool sleeps_in(pid_t pid, long number, int fd) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long got = -1;
  std::string fd_hex;
  return static_cast<bool>(file >> got >> fd_hex) && got == number && std::stoul(fd_hex, nullptr, 16) == unsigned(fd);
}

// Whether `pid` has ended (and waits to be reaped).
bool ended(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const std::size_t after_name = stat.rfind(')');
  return after_name == std::string::npos || stat.compare(after_name, 3, ") Z") == 0;
}

void wait_until_sleeping_in(pid_t pid, long number, int fd) {
  while (!sleeps_in(pid, number, fd)) {
    if (ended(pid)) throw std::runtime_error("the program ended before its peak could be read");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The peak RSS of the program's own image once it holds the whole log (a
// wait4 figure would count the bench, whose memory the spawn shares until
// exec). A stream (`piped` bytes of `source`, fed by the bench) is read but
// for its last record, and the peak taken while the program waits for it;
// a file's lines are taken while the program waits for its output to be
// read, its table full.
long own_peak_rss_kib(const std::vector<std::string>& argv, const std::string& source, long long piped) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // A pipe of one page: the lines of any log fill it.
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  long peak = 0;
  if (piped > 0) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const pid_t program = spawn(argv, in[0], -1);
    std::ifstream log(source, std::ios::binary);
    std::vector<char> chunk(65536);
    long long left = piped - 64;
    while (left > 0) {
      const auto n = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(chunk.size())));
      log.read(chunk.data(), static_cast<std::streamsize>(n));
      for (std::size_t done = 0; done < n;) {
        const ssize_t w = write(in[1], chunk.data() + done, n - done);
        if (w <= 0) throw std::runtime_error("the program stopped reading");
        done += static_cast<std::size_t>(w);
      }
      left -= static_cast<long long>(n);
    }
    for (int unread = 1; unread > 0;) {
      if (ioctl(in[0], FIONREAD, &unread) != 0) throw std::runtime_error("FIONREAD");
      if (unread > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    wait_until_sleeping_in(program, SYS_read, 0);
    peak = peak_rss_kib(program);
    log.read(chunk.data(), 64);
    if (write(in[1], chunk.data(), 64) != 64) throw std::runtime_error("the program stopped reading");
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    wait_for(program);
  } else {
    const pid_t program = spawn(argv, -1, out[1]);
    close(out[1]);
    wait_until_sleeping_in(program, SYS_write, 1);
    peak = peak_rss_kib(program);
    char drain[65536];
    while (read(out[0], drain, sizeof drain) > 0) {
    }
    close(out[0]);
    wait_for(program);
  }
  return peak;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Series {
  std::vector<double> cpu, wall;
  void add(const Measured& m) {
    cpu.push_back(m.cpu_ms);
    wall.push_back(m.wall_ms);
  }
};

long long size_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  return st.st_size;
}

// The first `bytes` of `from`, as a file of their own.
void copy_head(const std::string& from, const std::string& to, long long bytes) {
  const std::string command = "head -c " + std::to_string(bytes) + " '" + from + "' > '" + to + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot write " + to);
}

std::string mib(long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, bytes >= MIB ? "%.0f MiB" : "%.0f KiB",
                bytes >= MIB ? double(bytes) / MIB : double(bytes) / 1024);
  return text;
}

void row(std::ostream& out, const std::string& figure, double ours, double theirs, const std::string& unit,
         const std::string& target) {
  out << "| " << figure << " | " << std::fixed << std::setprecision(1) << ours << " " << unit << " | " << theirs << " "
      << unit << " | " << std::setprecision(2) << (theirs > 0 ? ours / theirs : 0) << " | " << target << " |\n";
}

}  // namespace

void print_output_figures(const std::string& viewer, const std::vector<std::pair<std::string, std::string>>& logs,
                          int runs, const std::string& scratch, std::ostream& out) {
  std::string big;
  for (const auto& [label, path] : logs)
    if (big.empty() || size_of(path) > size_of(big)) big = path;
  const long long big_size = size_of(big);
  const long long pipe_bytes = std::min(PIPE_BYTES, big_size);
  const long long small_pipe_bytes = std::min(SMALL_PIPE_BYTES, big_size);
  const std::string all_log = scratch + "/print-all.caller";
  const long long all_bytes = std::min(ALL_LINES_BYTES, big_size);
  copy_head(big, all_log, all_bytes);

  Series print_ours, print_tail, pipe_ours, pipe_tail, all_ours, all_tr;
  std::vector<double> pipe_rss, small_pipe_rss, all_rss, all_700_rss;
  for (int run = 1; run <= runs; ++run) {
    std::cerr << "tarnwick-bench: --print run " << run << " of " << runs << "\n";
    // Taking turns, so that a change in the machine's load falls on both.
    // A run of a millisecond, which the machine's noise swamps: many of them.
    for (int again = 0; again < CPU_RUNS; ++again) {
      print_ours.add(measure({viewer, "--print", big}));
      print_tail.add(measure({"tail", "-n", "700", big}));
    }
    pipe_ours.add(measure({viewer, "--print", "-"}, "", big, pipe_bytes));
    pipe_tail.add(measure({"tail", "-n", "700"}, "", big, pipe_bytes));
    all_ours.add(measure({viewer, "--print", "-n", "all", all_log}));
    all_tr.add(measure({"tr", "-d", "\\r"}, all_log));
    pipe_rss.push_back(double(own_peak_rss_kib({viewer, "--print", "-"}, big, pipe_bytes)));
    small_pipe_rss.push_back(double(own_peak_rss_kib({viewer, "--print", "-"}, big, small_pipe_bytes)));
    all_rss.push_back(double(own_peak_rss_kib({viewer, "--print", "-n", "all", all_log}, "", 0)));
    all_700_rss.push_back(double(own_peak_rss_kib({viewer, "--print", all_log}, "", 0)));
  }

  out << "\n### Output for other programs (--print, -n, a log on a pipe)\n\n"
      << "Medians of " << runs << " runs (of " << runs * CPU_RUNS << " for the CPU of the newest 700), output to "
      << "/dev/null; the big log is " << mib(big_size) << ".\n\n"
      << "| figure | tarnwick | beside it | ratio | target |\n|---|---|---|---|---|\n";
  row(out, "`--print` of the newest 700, CPU (beside: `tail -n 700`)", median(print_ours.cpu), median(print_tail.cpu),
      "ms", "at most 1.0");
  row(out, "`head -c " + mib(pipe_bytes) + " | --print -`, time (beside: `| tail -n 700`)", median(pipe_ours.wall),
      median(pipe_tail.wall), "ms", "at most 1.2");
  const double rss_growth_kib = median(pipe_rss) - median(small_pipe_rss);
  out << "| peak RSS through the pipe: " << mib(pipe_bytes) << " less " << mib(small_pipe_bytes) << " | "
      << std::setprecision(0) << rss_growth_kib << " KiB | " << median(pipe_rss) << " KiB and "
      << median(small_pipe_rss) << " KiB | | at most 1024 KiB |\n";
  row(out, "`--print -n all` of " + mib(all_bytes) + ", time (beside: `tr -d '\\r' <`)", median(all_ours.wall),
      median(all_tr.wall), "ms", "at most 1.5");
  const double all_growth_kib = median(all_rss) - median(all_700_rss);
  out << "| peak RSS of `-n all` above the newest 700, per log byte | " << std::setprecision(0) << all_growth_kib
      << " KiB | " << all_bytes / 1024 << " KiB of log | " << std::setprecision(2)
      << all_growth_kib * 1024 / double(all_bytes) << " | at most 1.1 |\n";
}

}  // namespace bench
