#include "follow.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lower_bound.h"
#include "proc_probe.h"
#include "subjects.h"
#include "vterm_screen.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int START_RECORDS = 200;
constexpr int LATENCY_APPENDS = 60;    // each run
constexpr int SLOW_APPENDS = 8;        // through the once-a-second look
constexpr int HOUR_OF_APPENDS = 3600;  // one a second for an hour, written as fast as shown
constexpr int IDLE_SECONDS = 5;
constexpr int BURSTS[] = {20, 200, 2000};
constexpr milliseconds TIMEOUT{10000};
// Output after this much silence is a new picture.
constexpr milliseconds PICTURE_GAP{8};

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A record of the log: its text is what the screens are searched for. The
// records vary as a board's do (callers, towns, events), so that no picture
// is cheap only because the lines look alike.
std::string record_text(long n) {
  static constexpr const char* NAMES[] = {"JOHN SMITH", "MARY O'HARA", "ED KOWALSKI", "SYSOP", "LINDA PARK",
                                          "BOB WU", "TERRY NG", "ANN DUBOIS", "RAY ACOSTA"};
  static constexpr const char* TOWNS[] = {"DECATUR, IL", "AKRON, OH", "FRESNO, CA", "TULSA, OK", "MOBILE, AL",
                                          "BANGOR, ME", "BOISE, ID"};
  static constexpr const char* SHAPES[] = {
      "%02ld-18-90 (%02ld:%02ld)  %s (Local) %s %06ld",
      "      Bulletin Read: %ld (%02ld:%02ld) %s %s #%06ld",
      "      (D) FILE%02ld.ZIP %02ld:%02ld by %s, %s %06ld",
      "%02ld-18-90 (%02ld:%02ld) %s Off Normally %s %06ld",
  };
  char text[96];
  std::snprintf(text, sizeof text, SHAPES[n % 4], n % 12 + 1, n / 60 % 24, n % 60, NAMES[n * 7 % 9], TOWNS[n * 5 % 7], n);
  std::string line = text;
  line.resize(std::min<std::size_t>(line.size(), 62));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
std::string record(long n) {
  std::string r = record_text(n);
  r.resize(62, ' ');
  return r + "\r\n";
}

void append(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot append to " + path);
  ::close(fd);
}

// One program on its own terminal, its output timed as it comes.
class Followed {
 public:
  // `answers`: the terminal answers the program's queries, as xterm does (its margins).
  Followed(std::vector<std::string> argv, std::vector<std::string> env, bool answers = false) {
    if (answers) screen_.on_reply([this](std::string_view reply) { replies_.append(reply); });
    winsize size{};
    size.ws_row = e2e::SCREEN_ROWS;
    size.ws_col = e2e::SCREEN_COLS;
    std::vector<char*> args, envs;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envs.push_back(e.data());
    envs.push_back(nullptr);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0) throw std::runtime_error("forkpty");
    if (child_ == 0) {
      close_range(3, ~0U, 0);
      execve(args[0], args.data(), envs.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Followed() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    close(master_);
  }
  Followed(const Followed&) = delete;
  Followed& operator=(const Followed&) = delete;

  pid_t pid() const { return child_; }
  std::size_t bytes() const { return screen_.raw().size(); }
  const e2e::VtermScreen& screen() const { return screen_; }
  int pictures_since(std::size_t index) const {
    return static_cast<int>(std::count_if(bursts_.begin(), bursts_.end(), [&](std::size_t at) { return at >= index; }));
  }

  void type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) throw std::runtime_error("type");
  }
  // Reads until `text` is on some row; when the read that brought it came.
  std::optional<Clock::time_point> wait_for(const std::string& text) {
    const auto deadline = Clock::now() + TIMEOUT;
    while (Clock::now() < deadline) {
      if (shows(text)) return last_read_;
      pump(milliseconds(50));
    }
    return std::nullopt;
  }
  // Reads until nothing has come for `quiet`.
  void settle(milliseconds quiet) {
    while (pump(quiet)) {
    }
  }

 private:
  bool shows(const std::string& text) const {
    for (int row = 0; row < e2e::SCREEN_ROWS; ++row)
      if (screen_.row_text(row).find(text) != std::string::npos) return true;
    return false;
  }
  bool pump(milliseconds wait) {
    pollfd pfd{master_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buffer[65536];
    bool got = false;
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      const auto now = Clock::now();
      if (now - last_read_ >= PICTURE_GAP) bursts_.push_back(bytes());
      last_read_ = now;
      screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      got = true;
    }
    if (!replies_.empty()) type(std::exchange(replies_, {}));
    return got;
  }

  e2e::VtermScreen screen_;
  int master_ = -1;
  pid_t child_ = -1;
  Clock::time_point last_read_{};
  std::vector<std::size_t> bursts_;  // where each picture's bytes begin
  std::string replies_;
};

struct Figures {
  std::vector<double> latency_ms;
  std::vector<double> record_bytes;
  std::vector<double> idle_switches_per_s;
  std::vector<double> idle_cpu_ms;
  std::vector<double> burst_bytes[std::size(BURSTS)];
  std::vector<double> burst_pictures[std::size(BURSTS)];
  std::size_t full_screen_bound = 0;
};

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

struct Log {
  std::string path;
  long next = 0;
  void reset() {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (next = 0; next < START_RECORDS; ++next) out << record(next);
  }
  std::string take(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += record(next++);
    return bytes;
  }
};

// One run of a program: latency and bytes of single appends, idle, bursts.
void follow_run(const std::vector<std::string>& argv, Log& log, const TerminalCosts& costs, Figures& f,
                bool answers = false) {
  log.reset();
  Followed p(argv, bench_environment(), answers);
  if (!p.wait_for(record_text(log.next - 1))) throw std::runtime_error(argv[0] + ": no first page");
  p.settle(milliseconds(300));

  for (int i = 0; i < LATENCY_APPENDS; ++i) {
    const std::size_t before = p.bytes();
    const std::string bytes = log.take(1);
    const auto written = Clock::now();
    append(log.path, bytes);
    const auto seen = p.wait_for(record_text(log.next - 1));
    if (!seen) throw std::runtime_error(argv[0] + ": an appended record never showed:\n" + p.screen().dump());
    f.latency_ms.push_back(ms_between(written, *seen));
    p.settle(milliseconds(30));
    f.record_bytes.push_back(static_cast<double>(p.bytes() - before));
  }

  const ProcSample idle_from = sample_process(p.pid());
  std::this_thread::sleep_for(std::chrono::seconds(IDLE_SECONDS));
  p.settle(milliseconds(1));
  const ProcSample idle_to = sample_process(p.pid());
  f.idle_switches_per_s.push_back(static_cast<double>(idle_to.switches - idle_from.switches) / IDLE_SECONDS);
  f.idle_cpu_ms.push_back(static_cast<double>(idle_to.cpu_ns - idle_from.cpu_ns) / 1e6 / IDLE_SECONDS);

  for (std::size_t b = 0; b < std::size(BURSTS); ++b) {
    const std::size_t before = p.bytes();
    append(log.path, log.take(BURSTS[b]));
    if (!p.wait_for(record_text(log.next - 1))) throw std::runtime_error(argv[0] + ": a burst never showed");
    p.settle(milliseconds(200));
    f.burst_bytes[b].push_back(static_cast<double>(p.bytes() - before));
    f.burst_pictures[b].push_back(p.pictures_since(before));
  }
  f.full_screen_bound = lower_bound(blank_picture(), picture_of(p.screen()), costs);
}

// From an append to the screen through the once-a-second look alone.
std::vector<double> slow_latencies(const std::string& viewer, const std::string& no_notify, Log& log) {
  log.reset();
  std::vector<std::string> env = bench_environment();
  env.push_back("LD_PRELOAD=" + no_notify);
  Followed p({viewer, "-f", log.path}, env);
  if (!p.wait_for(record_text(log.next - 1))) throw std::runtime_error("no first page");
  std::vector<double> latencies;
  for (int i = 0; i < SLOW_APPENDS; ++i) {
    // At different points of the second.
    std::this_thread::sleep_for(milliseconds(137 * i % 1000));
    const std::string bytes = log.take(1);
    const auto written = Clock::now();
    append(log.path, bytes);
    const auto seen = p.wait_for(record_text(log.next - 1));
    if (!seen) throw std::runtime_error("an appended record never showed through the look:\n" + p.screen().dump());
    latencies.push_back(ms_between(written, *seen));
  }
  return latencies;
}

// Peak resident memory after an hour's appends, one at a time, and of the same start without -f.
struct Memory {
  long snapshot_kib = 0;
  long ours_kib = 0;
  long less_kib = 0;
};

long peak_after_appends(const std::vector<std::string>& argv, Log& log, int appends) {
  log.reset();
  Followed p(argv, bench_environment());
  if (!p.wait_for(record_text(log.next - 1))) throw std::runtime_error(argv[0] + ": no first page");
  for (int i = 0; i < appends; ++i) {
    append(log.path, log.take(1));
    if (!p.wait_for(record_text(log.next - 1))) throw std::runtime_error(argv[0] + ": an append never showed");
  }
  p.settle(milliseconds(50));
  return peak_rss_kib(p.pid());
}

std::string fixed(double v, int digits = 1) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(digits) << v;
  return s.str();
}

std::string ratio(double ours, double less) { return less > 0 ? fixed(ours / less, 2) : "-"; }

}  // namespace

void follow_report(const std::string& viewer, const std::string& less, const std::string& no_notify, int runs,
                   std::ostream& out) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tarnwick-follow-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Log log{(folder / "CALLER").string()};
  const TerminalCosts costs = terminal_costs("xterm-256color", false);
  Figures ours, theirs, ours_margins;
  std::vector<double> slow;
  Memory memory;
  try {
    for (int run = 1; run <= runs; ++run) {
      std::cerr << "tarnwick-bench: following, run " << run << " of " << runs << "\n";
      follow_run({viewer, "-f", log.path}, log, costs, ours);
      follow_run({less, "+F", log.path}, log, costs, theirs);
      follow_run({viewer, "-f", log.path}, log, costs, ours_margins, true);
    }
    if (!no_notify.empty()) {
      std::cerr << "tarnwick-bench: following by the once-a-second look\n";
      slow = slow_latencies(viewer, no_notify, log);
    }
    std::cerr << "tarnwick-bench: an hour of appends\n";
    memory.snapshot_kib = peak_after_appends({viewer, log.path}, log, 0);
    memory.ours_kib = peak_after_appends({viewer, "-f", log.path}, log, HOUR_OF_APPENDS);
    memory.less_kib = peak_after_appends({less, "+F", log.path}, log, HOUR_OF_APPENDS);
  } catch (...) {
    std::filesystem::remove_all(folder);
    throw;
  }
  std::filesystem::remove_all(folder);

  const double our_p95 = quantile(ours.latency_ms, 0.95), less_p95 = quantile(theirs.latency_ms, 0.95);
  const double our_bytes = quantile(ours.record_bytes, 0.5), less_bytes = quantile(theirs.record_bytes, 0.5);
  out << "\n## Following a log: `tarnwick -f` and `less +F`\n\n"
      << "A log of " << START_RECORDS << " records; " << LATENCY_APPENDS << " single appends a run, "
      << runs << " runs taking turns; medians over the runs unless said.\n\n"
      << "| figure | tarnwick -f | less +F | ours / less | target |\n|---|---:|---:|---:|---|\n";
  out << "| append to screen, median (ms) | " << fixed(quantile(ours.latency_ms, 0.5), 2) << " | "
      << fixed(quantile(theirs.latency_ms, 0.5), 2) << " | " << ratio(quantile(ours.latency_ms, 0.5), quantile(theirs.latency_ms, 0.5)) << " | |\n";
  out << "| append to screen, p95 (ms) | " << fixed(our_p95, 2) << " | " << fixed(less_p95, 2) << " | "
      << ratio(our_p95, less_p95) << " | <= less's and < 10 ms: " << (our_p95 <= less_p95 && our_p95 < 10 ? "met" : "MISSED") << " |\n";
  const double our_wake = quantile(ours.idle_switches_per_s, 0.5), less_wake = quantile(theirs.idle_switches_per_s, 0.5);
  const double our_cpu = quantile(ours.idle_cpu_ms, 0.5), less_cpu = quantile(theirs.idle_cpu_ms, 0.5);
  out << "| idle: wake-ups a second | " << fixed(our_wake) << " | " << fixed(less_wake) << " | " << ratio(our_wake, less_wake)
      << " | <= 1: " << (our_wake <= 1.0 ? "met" : "MISSED") << " |\n";
  out << "| idle: CPU ms a second | " << fixed(our_cpu, 3) << " | " << fixed(less_cpu, 3) << " | " << ratio(our_cpu, less_cpu)
      << " | none to speak of |\n";
  out << "| bytes for one appended record | " << fixed(our_bytes, 0) << " | " << fixed(less_bytes, 0) << " | "
      << ratio(our_bytes, less_bytes) << " | <= 1.2x: " << (our_bytes <= 1.2 * less_bytes ? "met" : "MISSED") << " |\n";
  const double margin_bytes = quantile(ours_margins.record_bytes, 0.5);
  out << "| the same, the terminal's margins answered (xterm) | " << fixed(margin_bytes, 0) << " | " << fixed(less_bytes, 0)
      << " | " << ratio(margin_bytes, less_bytes) << " | <= 1.2x: " << (margin_bytes <= 1.2 * less_bytes ? "met" : "MISSED")
      << " |\n";
  for (std::size_t b = 0; b < std::size(BURSTS); ++b) {
    const double ob = quantile(ours.burst_bytes[b], 0.5), lb = quantile(theirs.burst_bytes[b], 0.5);
    out << "| burst of " << BURSTS[b] << ": bytes (pictures) | " << fixed(ob, 0) << " (" << fixed(quantile(ours.burst_pictures[b], 0.5), 0)
        << ") | " << fixed(lb, 0) << " (" << fixed(quantile(theirs.burst_pictures[b], 0.5), 0) << ") | " << ratio(ob, lb) << " | ";
    if (BURSTS[b] == 2000)
      out << "one picture, < a full screen (" << ours.full_screen_bound << " bytes at the fewest): "
          << (ob < static_cast<double>(ours.full_screen_bound) && quantile(ours.burst_pictures[b], 0.5) <= 1 ? "met" : "MISSED");
    out << " |\n";
  }
  out << "| peak RSS after " << HOUR_OF_APPENDS << " appends (KiB) | " << memory.ours_kib << " | " << memory.less_kib << " | "
      << ratio(static_cast<double>(memory.ours_kib), static_cast<double>(memory.less_kib)) << " | <= 1.05x the snapshot run's "
      << memory.snapshot_kib << ": " << fixed(static_cast<double>(memory.ours_kib) / static_cast<double>(memory.snapshot_kib), 3) << "x, "
      << (static_cast<double>(memory.ours_kib) <= 1.05 * static_cast<double>(memory.snapshot_kib) ? "met" : "MISSED") << " |\n";
  if (!slow.empty()) {
    const double p95 = quantile(slow, 0.95);
    out << "| without inotify: append to screen, p95 of " << SLOW_APPENDS << " (ms) | " << fixed(p95, 0)
        << " | | | <= 1100: " << (p95 <= 1100 ? "met" : "MISSED") << " |\n";
  }
}

}  // namespace bench
